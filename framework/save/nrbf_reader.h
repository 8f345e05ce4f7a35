#pragma once
// Reads an MS-NRBF stream into a plain graph of records, checking everything it reads
// against the bytes that remain: every count, length and id is validated before it is used,
// nothing is allocated from an unchecked number, nesting is capped, and any record type or
// class the caller does not accept is an error with a message naming it and the offset.
// Never throws; never reads past the end.

#include "framework/save/nrbf_format.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Orvanta::nrbf {

// Fixed caps, far above what a save holds (200 records are about a thousand objects).
struct ReadLimits {
    int maxDepth = 32;               // records nested inline in other records
    size_t maxElements = 1u << 18;   // array elements in the whole stream (null runs included)
    size_t maxObjects = 1u << 18;    // objects in the whole stream
    int32_t maxMembers = 64;         // fields of one class
};

struct RValue {
    enum class Kind : uint8_t { Null, Primitive, Ref, Inline };
    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::None;
    uint64_t bits = 0;  // Primitive: the raw little-endian value
    int32_t index = 0;  // Ref: object id; Inline: node index

    int32_t AsInt32() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
};

struct RMemberType {
    BinaryType binaryType = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::None;
    std::string className;  // Class, SystemClass
    std::string library;    // Class
};

struct RClass {
    std::string name;
    std::string library;  // empty for a system class
    std::vector<std::string> memberNames;
    std::vector<RMemberType> memberTypes;
};

struct RNode {
    enum class Kind : uint8_t { Object, Array, String };
    Kind kind = Kind::Object;
    int32_t id = 0;
    int classIndex = -1;        // Object
    RMemberType elementType;    // Array
    std::string elementLibrary; // Array of Class elements
    std::vector<RValue> values; // Object: members in record order; Array: elements
    std::string text;           // String
};

struct RGraph {
    std::vector<RClass> classes;
    std::vector<RNode> nodes;
    std::unordered_map<int32_t, int> nodeById;
    int32_t rootId = 0;

    // The node a value refers to; nullptr for null. A reference to an id that was never
    // written sets `error`.
    const RNode* Resolve(const RValue& v, std::string& error) const;
    const RClass& ClassOf(const RNode& n) const { return classes[static_cast<size_t>(n.classIndex)]; }
};

// Decides which classes a stream may contain: (class name, library name or "" for system).
using ClassFilter = std::function<bool(std::string_view, std::string_view)>;

// True with `graph` filled, or false with `error` set.
bool Read(std::span<const uint8_t> data, const ClassFilter& accept, RGraph& graph, std::string& error,
          const ReadLimits& limits = {});

}  // namespace Orvanta::nrbf
