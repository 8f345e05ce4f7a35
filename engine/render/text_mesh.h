#pragma once
// Text in the world: glyph quads in the transform's XY plane (readable from a camera looking
// +Z), `characterSize` metres per em, anchored as asked. Several lines split at '\n'.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/text_anchor.h"
#include "engine/render/font.h"
#include "engine/render/mesh.h"
#include "engine/render/render_list.h"

#include <memory>
#include <string>

namespace engine {

class TextMesh : public Component {
public:
    ~TextMesh() override;

    std::string text;
    std::string textKey;         // when set, `text` follows the string tables' wording of it
    std::string font;            // .ttf under assets/; empty: the default face
    float characterSize = 1.0f;  // metres per em
    float lineSpacing = 1.0f;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    Color color{1.0f};
    // A rim around every glyph so the label reads on any background; off while its alpha or
    // width is 0. Width in ems (up to about 0.12).
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    float outlineWidth = 0.0f;

    bool HasOutline() const { return outlineColor.a > 0.0f && outlineWidth > 0.0f; }
    // The colour to draw the mesh with: with an outline the colours live in the vertices and
    // only the alpha (a fade) is applied on top.
    Color DrawColor() const { return HasOutline() ? Color(1.0f, 1.0f, 1.0f, color.a) : color; }

    static void Reflect(TypeBuilder<TextMesh>& t);

    // Shows VALUE as written (and forgets any text key).
    void SetText(std::string value) {
        text = std::move(value);
        textKey.clear();
    }
    void SetTextKey(std::string key) {
        textKey = std::move(key);
        keyRevision = 0;
    }
    // Width of the widest line at the current size, in metres (0 without a font).
    float Width();

    // The glyph mesh for the current fields, rebuilt only when they changed. Null for empty text.
    Mesh* BuildMesh();
    Texture* atlas();

    int renderListIndex = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Font> fontRef;
    std::string builtText, builtFont;
    uint32_t keyRevision = 0, builtGeneration = 0;
    float builtSize = -1, builtSpacing = -1, builtOutlineWidth = -1;
    Color builtColor{-1.0f}, builtOutline{-1.0f};
    TextAnchor builtAnchor = TextAnchor::MiddleCenter;
    std::unique_ptr<Mesh> mesh;
};

}  // namespace engine
