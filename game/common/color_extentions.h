#pragma once
/// Alpha of an interface widget's colour, red, green and blue kept.
namespace engine {
class Label;
class Image;
}  // namespace engine

class Velmora_ColorExtentions {
public:
    /// A null widget is ignored with a log line.
    static void changeAlpha(engine::Label* label, float alpha);
    /// The same for images: a fade written for a label should work on an icon as well.
    static void changeAlpha(engine::Image* image, float alpha);
};
