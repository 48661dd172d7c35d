/*
 * One record for the whole process, built on first use; last() is its read-only view.
 */
#include "engine/render/render_stats.h"

namespace engine {

RenderStats& RenderStats::lastMutable() {
    static RenderStats stats;
    return stats;
}

const RenderStats& RenderStats::last() {
    return lastMutable();
}

}  // namespace engine
