/*
 * Grows a JSON description and a binary blob side by side, then packs both into one GLB byte
 * stream. Each add method except the one for a primitive returns an index for later calls to refer
 * to, so work runs upwards: accessors and materials, then primitives, meshes, nodes and the scene.
 * Serialising comes last, since the buffer's length is recorded at that point.
 */
#pragma once
// Builds small binary glTF files in memory, so model tests state their input next to the checks.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace engine::test {

class GlbBuilder {
public:
    enum : int { BYTE_U = 5121, SHORT_U = 5123, INT_U = 5125, FLOAT = 5126 };

    // Public, so a test can add or alter entries before the bytes are made.
    nlohmann::json json = {{"asset", {{"version", "2.0"}}}};

    // Appends raw bytes as a buffer view (4-byte aligned) and returns its index.
    int View(const void* data, size_t bytes) {
        while (bin.size() % 4) bin.push_back(0);
        // Taken after the padding: three 16-bit indices fill bytes 0 to 5, so the next view starts
        // at 8 while the first keeps its length of 6.
        const size_t offset = bin.size();
        bin.resize(offset + bytes);
        std::memcpy(bin.data() + offset, data, bytes);
        json["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
        return int(json["bufferViews"].size()) - 1;
    }
    // T, componentType, type and width must agree, as nothing checks them. Nine floats as VEC3
    // with width 3 give a count of 3 over 36 bytes.
    template <typename T>
    int Accessor(const std::vector<T>& values, int componentType, const char* type, int width, bool normalized = false) {
        const int view = View(values.data(), values.size() * sizeof(T));
        nlohmann::json a = {{"bufferView", view}, {"componentType", componentType}, {"count", values.size() / size_t(width)},
                            {"type", type}};
        if (normalized) a["normalized"] = true;
        json["accessors"].push_back(a);
        return int(json["accessors"].size()) - 1;
    }
    int Material(float r, float g, float b, float a = 1.0f) {
        json["materials"].push_back({{"pbrMetallicRoughness", {{"baseColorFactor", {r, g, b, a}}}}});
        return int(json["materials"].size()) - 1;
    }
    // A primitive from positions (and optional normals), with the given material.
    nlohmann::json Primitive(const std::vector<float>& positions, const std::vector<uint16_t>& indices, int material,
                             const std::vector<float>& normals = {}) {
        nlohmann::json p = {{"attributes", {{"POSITION", Accessor(positions, FLOAT, "VEC3", 3)}}}};
        if (!normals.empty()) p["attributes"]["NORMAL"] = Accessor(normals, FLOAT, "VEC3", 3);
        if (!indices.empty()) p["indices"] = Accessor(indices, SHORT_U, "SCALAR", 1);
        // A negative material leaves the field out, as empty normals or indices do theirs.
        if (material >= 0) p["material"] = material;
        return p;
    }
    int Mesh(const std::string& name, const nlohmann::json& primitives) {
        json["meshes"].push_back({{"name", name}, {"primitives", primitives}});
        return int(json["meshes"].size()) - 1;
    }
    int Node(const nlohmann::json& node) {
        json["nodes"].push_back(node);
        return int(json["nodes"].size()) - 1;
    }
    void Scene(const std::vector<int>& roots) {
        json["scenes"] = nlohmann::json::array({{{"nodes", roots}}});
        json["scene"] = 0;
    }

    std::vector<uint8_t> Bytes() {
        std::vector<uint8_t> b = bin;
        while (b.size() % 4) b.push_back(0);
        // A "buffers" entry already present is kept, so a test can state its own.
        if (!b.empty() && !json.contains("buffers")) json["buffers"] = nlohmann::json::array({{{"byteLength", b.size()}}});
        std::string text = json.dump();
        while (text.size() % 4) text.push_back(' ');
        std::vector<uint8_t> out;
        out.reserve(28 + text.size() + b.size());
        // Writes the low byte first whatever the host's order, as GLB requires: 2 becomes 02 00 00
        // 00.
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
        };
        // Counts the padded sizes: 400 bytes of JSON and 36 of data make 12 + 8 + 400 + 8 + 36 =
        // 464. Without data the second chunk is left out altogether.
        const uint32_t total = uint32_t(12 + 8 + text.size() + (b.empty() ? 0 : 8 + b.size()));
        for (char c : {'g', 'l', 'T', 'F'}) out.push_back(uint8_t(c));
        u32(2);
        u32(total);
        u32(uint32_t(text.size()));
        u32(0x4E4F534Au);
        out.insert(out.end(), text.begin(), text.end());
        if (!b.empty()) {
            u32(uint32_t(b.size()));
            u32(0x004E4942u);
            for (uint8_t x : b) out.push_back(x);
        }
        return out;
    }

private:
    std::vector<uint8_t> bin;
};

}  // namespace engine::test
