// The interface composer: screen dims folded into what lies under them, opaque panels cutting
// away what they hide, and the rectangles handed to the 3D pass. Real widgets on a headless
// engine, built into meshes as the renderer builds them.
#include "engine/ui/ui_composer.h"

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_node.h"

using namespace engine;

namespace {

class UiComposerTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::set(1080, 1920, {0, 0, 1080, 1920}); }

    Canvas* canvas(int order = 0) {
        auto* c = engine.scene().createObject("canvas")->addComponent<Canvas>();
        c->referenceResolution = {1080, 1920};
        c->sortingOrder = order;
        c->refresh();
        return c;
    }
    /// An image centred at `at` (canvas units from the centre), `size` large.
    Image* image(Canvas* c, Vec2 at, Vec2 size, Color color,
                 ImageShape shape = ImageShape::Rectangle, float radius = 0) {
        auto* go = engine.scene().createObject("image", &c->transform());
        auto* rt = go->addComponent<RectTransform>();
        rt->anchoredPosition = at;
        rt->sizeDelta = size;
        auto* img = go->addComponent<Image>();
        img->setColor(color);
        img->shape = shape;
        img->cornerRadius = radius;
        return img;
    }
    Image* dim(Canvas* c, Color color) {
        Image* d = image(c, {0, 0}, {0, 0}, color);
        d->getComponent<RectTransform>()->stretch();
        return d;
    }
    /// Builds every canvas as the renderer does, then composes them at 1080 x 1920.
    void compose(std::initializer_list<Canvas*> canvases) {
        meshes.assign(canvases.size(), {});
        layers.clear();
        std::size_t i = 0;
        for (Canvas* c : canvases) {
            std::vector<UiNode> nodes;
            collectUiNodes(*c, nodes);
            for (const UiNode& n : nodes)
                for (const auto& comp : n.object->components())
                    if (auto* g = dynamic_cast<Graphic*>(comp.get()))
                        g->populate(meshes[i], n, n.alpha);
            layers.push_back({&meshes[i], {1080 / c->size().x, 1920 / c->size().y}});
            ++i;
        }
        composer.compose(layers, 1080, 1920);
    }
    /// The colour the first vertex of element `e` of canvas `layer` is drawn with.
    Color drawn(std::size_t layer, std::size_t e) const {
        const UiMesh& m = meshes[layer];
        const std::uint8_t* c = m.vertices[m.indices[m.elements[e].firstIndex]].color;
        return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
    }
    /// Screen pixels the triangles of canvas `layer` cover (their area: quads only).
    double coveredArea(std::size_t layer) const {
        const UiMesh& m = meshes[layer];
        double area = 0;
        for (const UiElement& e : m.elements)
            for (std::uint32_t i = e.firstIndex; i < e.firstIndex + e.indexCount; i += 3) {
                const Vec2 a = m.vertices[m.indices[i]].position,
                           b = m.vertices[m.indices[i + 1]].position,
                           c = m.vertices[m.indices[i + 2]].position;
                area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
            }
        return area;
    }

    Engine engine;
    std::vector<UiMesh> meshes;
    std::vector<UiLayer> layers;
    UiComposer composer;
};

// What alpha blending makes of colour `under` then a dim over it.
Vec3 blendedUnderDim(Vec3 under, Vec3 dim, float a) {
    return under * (1 - a) + dim * a;
}

TEST_F(UiComposerTest, AScreenDimIsFoldedIntoWhatLiesUnderItAcrossCanvases) {
    Canvas* hud = canvas(0);
    image(hud, {-300, 600}, {200, 120}, {1, 0.5f, 0.2f, 1});
    Canvas* popup = canvas(10);
    dim(popup, {0.1f, 0.2f, 0.4f, 0.6f});
    image(popup, {0, 0}, {600, 400}, {1, 1, 1, 1}, ImageShape::RoundedRectangle, 40);
    compose({hud, popup});

    EXPECT_EQ(composer.foldedDims(), 1);
    // The dim is gone from the drawing, the card above it is untouched.
    ASSERT_FALSE(meshes[1].elements.empty());
    for (std::size_t e = 0; e < meshes[1].elements.size(); ++e)
        EXPECT_EQ(drawn(1, e), Color::white());
    // The button under it is drawn already dimmed, so blending it gives the same pixel.
    const Vec3 want = blendedUnderDim({1, 0.5f, 0.2f}, {0.1f, 0.2f, 0.4f}, 0.6f);
    const Color got = drawn(0, 0);
    EXPECT_NEAR(got.r, want.r, 1.0 / 255);
    EXPECT_NEAR(got.g, want.g, 1.0 / 255);
    EXPECT_NEAR(got.b, want.b, 1.0 / 255);
    EXPECT_EQ(got.a, 1.0f);
    // And the world under everything gets the same.
    const Vec3 world = composer.fold().apply({0.3f, 0.7f, 0.9f});
    const Vec3 wantWorld = blendedUnderDim({0.3f, 0.7f, 0.9f}, {0.1f, 0.2f, 0.4f}, 0.6f);
    // (the dim's colour is drawn in 8 bits)
    EXPECT_NEAR(world.x, wantWorld.x, 1.0 / 255);
    EXPECT_NEAR(world.y, wantWorld.y, 1.0 / 255);
    EXPECT_NEAR(world.z, wantWorld.z, 1.0 / 255);
}

TEST_F(UiComposerTest, TwoDimsStackInTheirOrder) {
    Canvas* c = canvas();
    dim(c, {0, 0, 0, 0.5f});
    dim(c, {1, 1, 1, 0.25f});
    compose({c});
    EXPECT_EQ(composer.foldedDims(), 2);
    const Vec3 once = blendedUnderDim({0.2f, 0.4f, 0.8f}, {0, 0, 0}, 0.5f);
    const Vec3 twice = blendedUnderDim(once, {1, 1, 1}, 0.25f);
    const Vec3 got = composer.fold().apply({0.2f, 0.4f, 0.8f});
    EXPECT_NEAR(got.x, twice.x, 1e-3);
    EXPECT_NEAR(got.z, twice.z, 1e-3);
}

TEST_F(UiComposerTest, WhatCannotBeFoldedIsDrawnAsItWas) {
    struct Case {
        const char* what;
        Vec2 size;          // of the would-be dim (0: the whole screen)
        float alpha;        // of its colour
        bool textureUnder;  // a textured image under it
    };
    const Case cases[] = {
        {"a translucent panel short of the screen", {1000, 1900}, 0.5f, false},
        {"a dim over a texture (its colours are not the vertex colour's)", {0, 0}, 0.5f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Canvas* c = canvas();
        if (k.textureUnder) {
            Image* pic = image(c, {0, 0}, {300, 300}, Color::white());
            pic->texture = std::make_shared<Texture>(2, 2, Color{0.8f, 0.8f, 0.8f, 1});
        }
        Image* d = k.size.x > 0 ? image(c, {0, 0}, k.size, {0, 0, 0, k.alpha})
                                : dim(c, {0, 0, 0, k.alpha});
        (void)d;
        compose({c});
        EXPECT_EQ(composer.foldedDims(), 0);
        EXPECT_TRUE(composer.fold().identity());
        EXPECT_EQ(meshes[0].elements.size(), k.textureUnder ? 2u : 1u);
        engine.scene().destroy(&c->gameObject());
        engine.frame();
    }
}

TEST_F(UiComposerTest, AnOpaquePanelCutsAwayWhatItHidesAndIsHandedOn) {
    Canvas* c = canvas();
    // A drop shadow 14 units below a card of the same size, then the card: only the shadow's
    // strip below the card's cross is left to draw.
    image(c, {0, -14}, {860, 1160}, {0, 0, 0, 0.2f}, ImageShape::RoundedRectangle, 60);
    image(c, {0, 0}, {860, 1160}, Color::white(), ImageShape::RoundedRectangle, 60);
    // A small button on top of the card: drawn, and too small to hide anything.
    image(c, {0, -400}, {40, 40}, {1, 0, 0, 1});
    compose({c});

    ASSERT_FALSE(composer.opaque().empty());
    // The card's inside is handed on: its middle lies in one of the rectangles, its rounded
    // corner in none.
    auto covered = [&](int x, int y) {
        for (const PixelRect& r : composer.opaque())
            if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
        return false;
    };
    EXPECT_TRUE(covered(540, 960));
    EXPECT_TRUE(covered(540 - 420, 960));         // beside the middle, a few pixels in
    EXPECT_FALSE(covered(540 - 428, 960 + 578));  // the top-left corner's arc
    EXPECT_FALSE(covered(540, 960 + 582));        // just past the top edge
    EXPECT_GE(composer.cutQuads(), 1);
    // The shadow drew 860 x 1160; what is left of it is far less than a tenth.
    const double area = coveredArea(0) - 860.0 * 1160 - 40 * 40;
    EXPECT_LT(area, 860.0 * 1160 * 0.1);
    EXPECT_GT(area, 0);
}

TEST_F(UiComposerTest, TranslucentOrLaterPanelsHideNothing) {
    Canvas* c = canvas();
    image(c, {0, 0}, {600, 600}, {1, 1, 1, 1});      // drawn first: a later panel may hide it
    image(c, {0, 0}, {800, 800}, {1, 1, 1, 0.99f});  // translucent: hides nothing
    compose({c});
    EXPECT_TRUE(composer.opaque().size() == 1);  // the first one only
    EXPECT_EQ(composer.cutQuads(), 0);
    EXPECT_DOUBLE_EQ(coveredArea(0), 600.0 * 600 + 800.0 * 800);
}

// Large rounded panels are drawn as a plain inside (the cheapest program) and a shaped frame
// around it; small ones, rings and partly filled ones stay one shape.
TEST_F(UiComposerTest, ALargeRoundedImageIsAPlainInsideInAShapedFrame) {
    Canvas* c = canvas();
    image(c, {0, 0}, {600, 400}, {1, 1, 1, 0.5f}, ImageShape::RoundedRectangle, 40);
    image(c, {-400, 800}, {60, 60}, Color::white(), ImageShape::RoundedRectangle, 20);
    Image* ring = image(c, {300, 800}, {200, 200}, Color::white(), ImageShape::Ring);
    Image* bar = image(c, {0, -700}, {600, 100}, Color::white(), ImageShape::RoundedRectangle, 20);
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillAmount = 0.5f;
    (void)ring;
    std::vector<UiNode> nodes;
    collectUiNodes(*c, nodes);
    UiMesh mesh;
    for (const UiNode& n : nodes)
        for (const auto& comp : n.object->components())
            if (auto* g = dynamic_cast<Graphic*>(comp.get())) g->populate(mesh, n, n.alpha);
    ASSERT_EQ(mesh.elements.size(), 5u);
    EXPECT_EQ(mesh.elements[0].pass, UiPass::Solid);
    EXPECT_EQ(mesh.elements[1].pass, UiPass::Shape);
    for (std::size_t e = 2; e < 5; ++e) EXPECT_EQ(mesh.elements[e].pass, UiPass::Shape);
    // The inside is the box inset by the corner radius; inside and frame cover the box once,
    // all in the panel's colour, with the whole box's shape so the corners round as before.
    const UiElement &inside = mesh.elements[0], &frame = mesh.elements[1];
    EXPECT_EQ(inside.min, Vec2(540 - 260, 960 - 160));
    EXPECT_EQ(inside.max, Vec2(540 + 260, 960 + 160));
    double area = 0;
    for (const UiElement* e : {&inside, &frame})
        for (std::uint32_t i = e->firstIndex; i < e->firstIndex + e->indexCount; i += 3) {
            const Vec2 a = mesh.vertices[mesh.indices[i]].position,
                       b = mesh.vertices[mesh.indices[i + 1]].position,
                       d = mesh.vertices[mesh.indices[i + 2]].position;
            area += std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5;
            for (std::uint32_t k : {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]}) {
                EXPECT_EQ(mesh.vertices[k].shape, Vec4(300, 200, 40, 0));
                EXPECT_EQ(mesh.vertices[k].color[3], 128);
                EXPECT_EQ(mesh.vertices[k].local, mesh.vertices[k].position - Vec2(540, 960));
            }
        }
    EXPECT_DOUBLE_EQ(area, 600.0 * 400);
}

TEST(SubtractRects, LeavesDisjointPiecesOfTheRightArea) {
    struct Case {
        PixelRect r;
        std::vector<PixelRect> holes;
        long long area;
        std::size_t pieces;
    };
    const Case cases[] = {
        {{0, 0, 100, 100}, {}, 10000, 1},
        {{0, 0, 100, 100}, {{-5, -5, 200, 200}}, 0, 0},
        {{0, 0, 100, 100}, {{20, 30, 60, 70}}, 10000 - 1600, 4},
        {{0, 0, 100, 100}, {{50, -10, 150, 110}}, 5000, 1},
        {{0, 0, 100, 100}, {{200, 200, 300, 300}}, 10000, 1},
        {{0, 0, 100, 100}, {{0, 0, 50, 50}, {25, 25, 75, 75}}, 10000 - 2500 - 1875, 5},
    };
    for (const Case& k : cases) {
        const auto out = subtractRects(k.r, k.holes);
        long long area = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            area += out[i].area();
            for (const PixelRect& h : k.holes)  // no piece overlaps a hole
                EXPECT_TRUE(out[i].x1 <= h.x0 || h.x1 <= out[i].x0 || out[i].y1 <= h.y0 ||
                            h.y1 <= out[i].y0);
            for (std::size_t j = 0; j < i; ++j)  // nor another piece
                EXPECT_TRUE(out[i].x1 <= out[j].x0 || out[j].x1 <= out[i].x0 ||
                            out[i].y1 <= out[j].y0 || out[j].y1 <= out[i].y0);
        }
        EXPECT_EQ(area, k.area);
        EXPECT_EQ(out.size(), k.pieces);
    }
    // Past the limit: the rectangle whole.
    const std::vector<PixelRect> whole{{0, 0, 100, 100}};
    EXPECT_EQ(subtractRects({0, 0, 100, 100}, {{20, 30, 60, 70}}, 2), whole);
}

}  // namespace
