#pragma once
// A flat picture in the transform's XY plane (facing -Z), `pixelsPerUnit` image pixels per metre,
// centred. Alpha blended, drawn after the solid scene; casts no shadow.

#include "engine/assets/reflection.h"
#include "engine/core/component.h"
#include "engine/render/render_list.h"
#include "engine/render/texture.h"

#include <memory>
#include <string>

namespace engine {

class SpriteRenderer : public Component {
public:
    ~SpriteRenderer() override;

    std::string sprite;        // image path under assets/
    Color color{1.0f};
    float pixelsPerUnit = 100.0f;
    bool flipX = false, flipY = false;

    static void Reflect(TypeBuilder<SpriteRenderer>& t);

    void SetSprite(std::shared_ptr<Texture> t);
    void SetSpritePath(const std::string& path);
    Texture* ResolvedSprite();
    // Size in metres before the transform's scale.
    Vector2 size();

    int renderListIndex = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Texture> spriteRef;
    std::string resolvedPath;
    bool resolved = false;
};

}  // namespace engine
