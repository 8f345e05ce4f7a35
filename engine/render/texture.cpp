/*
 * Keeps images and render targets as OpenGL objects, and decodes, shrinks and writes pictures.
 * LoadTexture reads just an image's header and caches the result by path; the first Bind decodes
 * the pixels, uploads them with their mipmaps and drops the memory copy of a file-backed texture.
 * Live textures and targets are tracked in two sets, so their GL objects can be released together
 * and made again by the next Bind or Prepare. A RenderTexture owns the GL texture behind its
 * colour Texture, which is marked external so that the Texture leaves it alone.
 */
#include "engine/render/texture.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/render/gl.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_set>

namespace engine {

namespace {
// Built on first use, so a texture may be constructed while another file's statics are still being
// initialised.
std::unordered_set<Texture*>& LiveTextures() {
    static std::unordered_set<Texture*> live;
    return live;
}
std::unordered_set<RenderTexture*>& LiveTargets() {
    static std::unordered_set<RenderTexture*> live;
    return live;
}
}  // namespace

Texture::Texture(int width, int height, Format format, std::vector<uint8_t> pixels, bool linear)
    : w(width), h(height), fmt(format), cpu(std::move(pixels)), linearFilter(linear) {
    LiveTextures().insert(this);
}

Texture::~Texture() {
    ReleaseGL();
    LiveTextures().erase(this);
}

// An external id belongs to a RenderTexture, so it is neither deleted nor cleared here. For the
// rest, an id of 0 makes the next Bind upload again, from the pixels in memory or from the source
// file.
void Texture::ReleaseGL() {
    if (id && !external) glDeleteTextures(1, &id);
    if (!external) id = 0;
}

void Texture::ReleaseAllGL() {
    for (Texture* t : LiveTextures()) t->ReleaseGL();
}

// Only marks the data as changed; the upload waits for the next Bind. The format stays as it was,
// so the buffer must hold width times height pixels of that format.
void Texture::SetPixels(int width, int height, std::vector<uint8_t> pixels) {
    w = width;
    h = height;
    cpu = std::move(pixels);
    uploadPending = true;
}

// Returns the GL name, or 0 when there is nothing to draw. The early returns do not touch the GL
// binding, so a caller can rely on the returned id but not on the texture being bound.
unsigned Texture::Bind() {
    if (external) return id;
    if (id && !uploadPending) return id;
    if (w <= 0 || h <= 0) return 0;
    if (cpu.empty() && !sourceFile.empty() && !ReadSourceFile()) return 0;
    uploadPending = false;
    if (!id) glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // GL expects rows padded to 4 bytes by default. These rows are tightly packed, so a 5-pixel R8
    // row would otherwise be read as 8 bytes and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (fmt == Format::R8) glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, cpu.data());
    else glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, cpu.data());
    // Finds the box around all pixels with non-zero alpha, with exclusive right and bottom edges:
    // a single such pixel at (3, 2) gives 3, 2, 4, 3. A fully transparent picture leaves the edges
    // crossed, w, h, 0, 0. It has to happen here, while the pixels are still in memory.
    if (fmt == Format::RGBA8 && cpu.size() >= size_t(w) * size_t(h) * 4) {
        int x0 = w, y0 = h, x1 = 0, y1 = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (cpu[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y + 1);
                }
        ink[0] = x0, ink[1] = y0, ink[2] = x1, ink[3] = y1;
    }
    const bool mips = mipmapped();
    // Made here rather than by glGenerateMipmap: a software driver compiles blit shaders for that,
    // which costs more at start than the whole picture.
    if (mips) {
        std::vector<uint8_t> level, mipAbove;
        const std::vector<uint8_t>* above = &cpu;
        // Runs down to 1x1, because a mipmapped filter needs the complete chain: 5x3 is followed
        // by 2x1 and 1x1. Each level is made from the one above it, and cpu itself is not
        // modified.
        for (int lw = w, lh = h, l = 1; lw > 1 || lh > 1; ++l) {
            level = HalveImage(lw, lh, *above);
            lw = std::max(lw / 2, 1);
            lh = std::max(lh / 2, 1);
            glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, lw, lh, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
            mipAbove = std::move(level);
            above = &mipAbove;
        }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mips ? GL_LINEAR_MIPMAP_LINEAR : (linearFilter ? GL_LINEAR : GL_NEAREST));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linearFilter ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!sourceFile.empty()) cpu = {};   // the GL copy is the one in use
    return id;
}

bool Texture::ReadSourceFile() {
    std::ifstream f(sourceFile, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    int fw = 0, fh = 0;
    std::string error;
    std::vector<uint8_t> rgba;
    // The size must match the one read from the header, since width() and height() have been
    // reporting it since loading. On failure the cleared path and zero size make later Binds
    // return 0 early, so the error is logged once.
    if (!f.is_open() || !DecodeImage(bytes, fw, fh, rgba, error) || fw != w || fh != h) {
        // Damaged past its header, changed or gone: this texture draws nothing from now on.
        if (f.is_open() && error.empty()) error = "its size changed";
        Log::ErrorF("[Renderer]: Cannot read texture {}{}{}", sourceFile, error.empty() ? "" : ": ", error);
        sourceFile.clear();
        w = h = 0;
        return false;
    }
    cpu = std::move(rgba);
    return true;
}

std::shared_ptr<Texture> Texture::White() {
    static std::shared_ptr<Texture> white =
        std::make_shared<Texture>(1, 1, Format::RGBA8, std::vector<uint8_t>{255, 255, 255, 255}, false);
    return white;
}

bool DecodeImage(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<uint8_t>& rgba,
                 std::string& error) {
    // stb takes the length as an int, so a larger buffer cannot be passed on.
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)) {
        error = "empty or too large";
        return false;
    }
    int n = 0;
    // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel count
    // and is not used.
    stbi_uc* px = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &n, 4);
    if (!px) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "not an image";
        return false;
    }
    rgba.assign(px, px + size_t(width) * size_t(height) * 4);
    stbi_image_free(px);
    return true;
}

// Averages blocks of pixels into an image of half the size, rounded down but at least 1. Input too
// short for its stated size gives a zero-filled result of that size rather than a read past the
// end.
std::vector<uint8_t> HalveImage(int width, int height, const std::vector<uint8_t>& rgba, int channels) {
    const int nw = std::max(width / 2, 1), nh = std::max(height / 2, 1);
    const size_t ch = size_t(std::clamp(channels, 1, 4));
    std::vector<uint8_t> out(size_t(nw) * size_t(nh) * ch);
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * ch) return out;
    // Source span of output column/row I: two pixels, three for the last of an odd side.
    auto span = [](int i, int outSide, int side, int& first, int& count) {
        // A side of 5 becomes 2: the first output covers pixels 0 and 1, the last covers 2 to 4,
        // so the odd pixel is not lost. A side of 1 uses its single pixel.
        first = std::min(i * 2, side - 1);
        count = side == 1 ? 1 : (i == outSide - 1 && side % 2 == 1) ? 3 : 2;
    };
    for (int y = 0; y < nh; ++y) {
        int y0, ny;
        span(y, nh, height, y0, ny);
        for (int x = 0; x < nw; ++x) {
            int x0, nx;
            span(x, nw, width, x0, nx);
            for (size_t c = 0; c < ch; ++c) {
                unsigned sum = 0;
                for (int dy = 0; dy < ny; ++dy)
                    for (int dx = 0; dx < nx; ++dx) sum += rgba[(size_t(y0 + dy) * size_t(width) + size_t(x0 + dx)) * ch + c];
                const unsigned n = unsigned(nx * ny);
                // Adding half the count rounds to nearest: a sum of 6 over 4 pixels gives 2, not
                // 1.
                out[(size_t(y) * size_t(nw) + size_t(x)) * ch + c] = uint8_t((sum + n / 2) / n);
            }
        }
    }
    return out;
}

namespace {
// Keyed by the path as the caller wrote it. The map holds a reference, so a loaded texture lives
// at least until ReleaseSharedTextures.
std::map<std::string, std::shared_ptr<Texture>> sharedTextures;
}

std::shared_ptr<Texture> LoadTexture(const std::string& path) {
    auto it = sharedTextures.find(path);
    if (it != sharedTextures.end()) return it->second;
    // A path starting with a slash is used as it stands; anything else is taken relative to the
    // assets folder.
    std::string full = !path.empty() && path[0] == '/' ? path : Application::assetsPath() + path;
    std::ifstream f(full, std::ios::binary);
    std::shared_ptr<Texture> tex;
    if (!f) {
        Log::ErrorF("[Renderer]: Cannot open texture {}", path);
    } else {
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // Only the header now: the pixels are decoded when the picture is first drawn, so the
        // pages and icons nobody opens cost neither the time nor the memory.
        int w = 0, h = 0, channels = 0;
        if (!bytes.empty() && bytes.size() <= size_t(INT_MAX) &&
            stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels) && w > 0 && h > 0) {
            tex = std::make_shared<Texture>(w, h, Texture::Format::RGBA8, std::vector<uint8_t>{});
            tex->SetSourceFile(full);
        } else {
            const char* why = bytes.empty() ? "empty" : stbi_failure_reason() ? stbi_failure_reason() : "not an image";
            Log::ErrorF("[Renderer]: Cannot read texture {}: {}", path, why);
        }
    }
    // Failures are stored as null too, so a missing or broken file is reported once and not opened
    // again until the map is cleared.
    sharedTextures[path] = tex;
    return tex;
}

// Drops only the map's references: textures still held elsewhere stay alive, and the next
// LoadTexture of the same path makes a separate one.
void ReleaseSharedTextures() { sharedTextures.clear(); }

void RenderTexture::ReleaseAllGL() {
    for (RenderTexture* r : LiveTargets()) r->Release();
}

// Makes no GL objects; Prepare does that when first needed. Until then the colour texture has id
// 0, and its Bind returns that.
RenderTexture::RenderTexture(int width, int height) : w(width), h(height) {
    LiveTargets().insert(this);
    color = std::shared_ptr<Texture>(new Texture());
    color->w = w;
    color->h = h;
    color->external = true;
}

RenderTexture::~RenderTexture() {
    Release();
    LiveTargets().erase(this);
}

// Clearing the id in the shared colour texture keeps its other holders from using a deleted name.
// The zeroed handles make a second call harmless.
void RenderTexture::Release() {
    if (color && color->id) glDeleteTextures(1, &color->id);
    if (color) color->id = 0;
    if (depth) glDeleteRenderbuffers(1, &depth);
    if (fbo) glDeleteFramebuffers(1, &fbo);
    depth = fbo = 0;
}

// Frees the old GL objects and leaves the new ones to the next Prepare. The colour Texture object
// stays the same, so its holders see the new size.
void RenderTexture::Resize(int width, int height) {
    if (width == w && height == h) return;
    Release();
    w = color->w = width;
    h = color->h = height;
}

bool RenderTexture::Prepare() {
    // A non-zero fbo means the target is complete. A failed setup goes through Release, which
    // zeroes it, so the next call tries again.
    if (fbo) return true;
    if (w <= 0 || h <= 0) return false;
    glGenTextures(1, &color->id);
    glBindTexture(GL_TEXTURE_2D, color->id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color->id, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Framebuffer 0 is left bound after a build, so a caller that wants to draw into the target
    // has to bind it itself.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        Log::ErrorF("[Renderer]: Render texture {}x{} is not usable", w, h);
        Release();
    }
    return ok;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // The size test comes first, because stb would read width * 4 bytes for each row: a 2x2 image
    // needs at least 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4 ||
        !stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Log::ErrorF("[Renderer]: Cannot write {}", path);
        return false;
    }
    return true;
}

}  // namespace engine
