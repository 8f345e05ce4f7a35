#pragma once
// Textures (sprites, material maps, font atlases) and render textures (a camera's picture).
// The pixel data can be made without GL (headless); the GL object is created on first use.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    enum class Format { RGBA8, R8 };

    Texture(int width, int height, Format format, std::vector<uint8_t> pixels, bool linear = true);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return w; }
    int height() const { return h; }
    Format format() const { return fmt; }
    // Empty for a texture read from a file (see SetSourceFile) but while it is being uploaded.
    const std::vector<uint8_t>& pixels() const { return cpu; }
    // The image file these pixels were decoded from: after an upload the CPU copy is dropped,
    // and a later upload (a new GL context) decodes the file again.
    void SetSourceFile(std::string path) { sourceFile = std::move(path); }
    // Replaces the pixels (a font atlas that grew or got new glyphs); the next Bind uploads them.
    void SetPixels(int width, int height, std::vector<uint8_t> pixels);
    // Edits in place; call PixelsChanged() afterwards so the next Bind uploads them.
    std::vector<uint8_t>& MutablePixels() { return cpu; }
    void PixelsChanged() { uploadPending = true; }

    // The GL name, uploading on first use; 0 without a GL context.
    unsigned Bind();
    unsigned glId() const { return id; }
    // Uploaded with its mip levels (a filtered colour picture; not a font atlas or a camera's).
    bool mipmapped() const { return !external && linearFilter && fmt == Format::RGBA8; }

    // The texels outside which every one is transparent (RGBA8: alpha 0), as x0, y0, x1, y1
    // (exclusive); known from the first upload on, the whole picture before it.
    const int* inkBox() const { return ink; }

    // Forgets the GL object; the next Bind uploads again (see Mesh::ReleaseAllGL).
    void ReleaseGL();
    static void ReleaseAllGL();

    // One white pixel: the texture of untextured quads.
    static std::shared_ptr<Texture> White();

protected:
    Texture() = default;
    bool ReadSourceFile();
    friend class RenderTexture;
    int w = 0, h = 0;
    Format fmt = Format::RGBA8;
    std::vector<uint8_t> cpu;
    bool linearFilter = true;
    unsigned id = 0;
    bool external = false;   // owned by a RenderTexture
    bool uploadPending = false;
    int ink[4] = {0, 0, 1 << 30, 1 << 30};
    std::string sourceFile;
};

// PNG/JPEG/TGA/BMP through stb_image, cached per path (relative to the assets folder unless
// absolute). Null with a logged error when the file is missing or not an image. Only its header
// is read here; the pixels are decoded at the first upload (a file damaged past its header is
// logged then, and draws nothing).
std::shared_ptr<Texture> LoadTexture(const std::string& path);
bool DecodeImage(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<uint8_t>& rgba,
                 std::string& error);
// The next mip level of a WIDTH x HEIGHT image of CHANNELS bytes a pixel (4: RGBA8, 1: R8): each
// side halved (rounded down, at least 1), each pixel the rounded mean of the 2x2 block above it (an
// odd last row or column is folded into the block beside it).
std::vector<uint8_t> HalveImage(int width, int height, const std::vector<uint8_t>& rgba, int channels = 4);
void ReleaseSharedTextures();

// An offscreen colour + depth target. Its colour is a Texture that UI images can show.
class RenderTexture {
public:
    RenderTexture(int width, int height);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int width() const { return w; }
    int height() const { return h; }
    void Resize(int width, int height);

    static void ReleaseAllGL();

    // Creates the GL objects when needed; false without GL or when the framebuffer is incomplete.
    bool Prepare();
    unsigned framebuffer() const { return fbo; }
    std::shared_ptr<Texture> colorTexture() const { return color; }

private:
    void Release();
    int w, h;
    unsigned fbo = 0, depth = 0;
    std::shared_ptr<Texture> color;
};

// Writes RGBA8 pixels (top row first) as a PNG. False with a logged error on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace engine
