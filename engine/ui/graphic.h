#pragma once
// Things a canvas draws: Graphic is the base (colour, raycast target), Image a sprite or a
// plain rectangle with optional fills, RawImage any texture (a camera's render texture).

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

#include <memory>
#include <string>

namespace engine {

class Camera;
class Canvas;
class Texture;
class RenderTexture;
struct UIDrawContext;

class Graphic : public Component {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;
    // Set by a Selectable for its pressed and disabled states; multiplies color when drawn.
    Color tintColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color DrawColor(float groupAlpha) const {
        Color c = color * tintColor;
        c.a *= groupAlpha;
        return c;
    }

    RectTransform* rectTransform() const { return gameObject().GetComponent<RectTransform>(); }
    // The nearest canvas above (or on) this object.
    Canvas* canvas() const;
    // Is the screen point inside the rectangle? CAM: the canvas's event camera (null on screen space).
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* cam) const;
    // Adds this graphic's quads.
    virtual void Draw(UIDrawContext& ctx) const = 0;

    static void Reflect(TypeBuilder<Graphic>& t);
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
template <>
struct EnumTraits<ImageType> {
    static constexpr std::string_view names[] = {"Simple", "Sliced", "Tiled", "Filled"};
};
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
template <>
struct EnumTraits<FillMethod> {
    static constexpr std::string_view names[] = {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};
};
// fillOrigin for radial fills: where the fill starts.
enum class Origin360 { Bottom, Right, Top, Left };
// fillOrigin for horizontal and vertical fills.
enum class OriginHorizontal { Left, Right };
enum class OriginVertical { Bottom, Top };

class Image : public Graphic {
public:
    std::string sprite;     // texture path under assets/ ("" = plain colour)
    ImageType type = ImageType::Simple;   // Sliced and Tiled draw as Simple
    FillMethod fillMethod = FillMethod::Radial360;   // Radial90 and Radial180 fill like Radial360
    float fillAmount = 1.0f;                         // [Limit: 0..1]
    bool fillClockwise = true;
    int fillOrigin = 0;                              // Origin360 / OriginHorizontal / OriginVertical
    bool preserveAspect = false;

    void SetFillAmount(float v);
    std::shared_ptr<Texture> texture() const { return tex; }
    void SetTexture(std::shared_ptr<Texture> t) { tex = std::move(t); }

    void Awake() override;
    void Draw(UIDrawContext& ctx) const override;
    static void Reflect(TypeBuilder<Image>& t);

private:
    std::shared_ptr<Texture> tex;
};

class RawImage : public Graphic {
public:
    std::string texturePath;       // optional: a texture under assets/
    Vector4 uvRect{0, 0, 1, 1};    // x, y, width, height

    void SetTexture(std::shared_ptr<Texture> t);
    // Shows a camera's picture (drawn upright: render textures are stored bottom row first).
    void SetRenderTexture(std::shared_ptr<RenderTexture> rt);
    std::shared_ptr<Texture> texture() const { return tex; }

    void Awake() override;
    void Draw(UIDrawContext& ctx) const override;
    static void Reflect(TypeBuilder<RawImage>& t);

private:
    std::shared_ptr<Texture> tex;
    std::shared_ptr<RenderTexture> renderTexture;
};

}  // namespace engine
