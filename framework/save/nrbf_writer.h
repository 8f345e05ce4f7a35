#pragma once
// Writes an object graph in MS-NRBF the way .NET's BinaryFormatter does, byte for byte:
// objects in the order of its work queue (breadth first from the root), object ids from its
// single counter (which every id lookup advances, and which inline value types take negated),
// one library record before the first object that needs it, member types taken from the
// first object of each class and reused by id after that, enum values written inline as small
// objects with one field "value__", runs of nulls in arrays folded into one record.
//
// The graph is described with plain nodes; identity is the node index, so two references to
// one node write one object and a reference.

#include "framework/save/nrbf_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvanta::nrbf {

// A .NET type as the writer names it. An empty library means mscorlib (a "system" class).
struct TypeName {
    std::string name;
    std::string library;
};

// The declared type of a class member, used for the member's type record only when the
// value is null (otherwise .NET describes the value's actual type).
struct MemberDecl {
    std::string name;
    BinaryType binaryType = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive and PrimitiveArray
    TypeName type;                                  // Class and SystemClass
};

struct Value {
    enum class Kind : uint8_t { Null, Int32, Boolean, Ref, Enum };
    Kind kind = Kind::Null;
    int32_t number = 0;  // Int32, Boolean (0/1), Enum
    int node = -1;       // Ref: index of the node

    static Value Null() { return {}; }
    static Value Int(int32_t v) { return {Kind::Int32, v, -1}; }
    static Value Bool(bool v) { return {Kind::Boolean, v ? 1 : 0, -1}; }
    static Value Ref(int node) { return {Kind::Ref, 0, node}; }
    static Value Enum(int32_t v) { return {Kind::Enum, v, -1}; }
};

// Class schema: name, library and member declarations, shared by all its objects.
struct ClassDecl {
    TypeName type;
    std::vector<MemberDecl> members;
};

struct Node {
    enum class Kind : uint8_t { Object, Array };
    Kind kind = Kind::Object;
    const ClassDecl* cls = nullptr;  // Object
    // Array: elements are Int32 (primitive array), Ref/Null (class elements) or Enum values.
    PrimitiveType elementPrimitive = PrimitiveType::None;  // Int32/Boolean for primitive arrays
    const TypeName* elementType = nullptr;                 // class or enum element type (outlives the graph)
    std::vector<Value> values;                             // members in declared order, or elements
};

class Graph {
public:
    void Reserve(size_t n) { nodes.reserve(n); }
    int Add(Node node) {
        nodes.push_back(std::move(node));
        return static_cast<int>(nodes.size()) - 1;
    }
    Node& At(int i) { return nodes[static_cast<size_t>(i)]; }
    const Node& At(int i) const { return nodes[static_cast<size_t>(i)]; }
    size_t Size() const { return nodes.size(); }

private:
    std::vector<Node> nodes;
};

// Encodes the graph reachable from `root` (an Object node) as one stream, message end included.
std::vector<uint8_t> Write(const Graph& graph, int root);

}  // namespace Orvanta::nrbf
