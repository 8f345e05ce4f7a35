/*
 * Decodes a .NET binary serialization stream into a flat graph of nodes, classes and values,
 * without creating an instance of the classes it names. Read hands an empty graph to a Reader,
 * whose Run checks the header and then takes records until the end marker. Objects, arrays and
 * strings become nodes; nested ones recurse through ObjectRecord, Members, Elements and
 * ValueRecord, which share one cursor, the library and metadata tables and the element budget.
 * References stay as ids until RGraph::Resolve looks them up, so an object may be referred to
 * before it is defined. The first failure ends the read.
 */
#include "framework/save/nrbf_reader.h"

#include <fmt/format.h>

#include <algorithm>

namespace Orvanta::nrbf {
namespace {

// Good for one Run, since the cursor, tables and element count are not reset. Each parsing method
// returns false once an error is recorded, so callers chain them with && and pass the failure up.
// The filter, graph and limits are held by reference and must outlive the reader.
class Reader {
public:
    Reader(std::span<const uint8_t> d, const ClassFilter& f, RGraph& g, const ReadLimits& l)
        : data(d), accept(f), graph(g), limits(l) {}

    bool Run() {
        uint8_t type = 0;
        if (!Byte(type)) return false;
        if (type != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
            return Fail(fmt::format("not a serialization stream (record type {} at offset 0)", type));
        int32_t rootId = 0, headerId = 0, major = 0, minor = 0;
        if (!Int(rootId) || !Int(headerId) || !Int(major) || !Int(minor)) return false;
        if (major != 1 || minor != 0) return Fail(fmt::format("unsupported format version {}.{}", major, minor));
        // Only the id is known here; the root's node is looked up after the loop, when all records
        // are in.
        graph.rootId = rootId;
        // The smallest object record takes 9 bytes.
        graph.nodes.reserve(std::min(data.size() / 9, limits.maxObjects));
        // Sized by the real input, not by a number claimed in it: 900 bytes reserve at most 100
        // slots.
        graph.nodeById.reserve(std::min(data.size() / 9, limits.maxObjects));

        for (;;) {
            const size_t at = pos;
            if (!Byte(type)) return false;
            const auto rt = static_cast<RecordType>(type);
            if (rt == RecordType::MessageEnd) break;
            if (rt == RecordType::BinaryLibrary) {
                if (!Library()) return false;
                continue;
            }
            int node = -1;
            // The node index is not needed at the top level, because AddNode has already made the
            // object reachable by its id.
            if (!ObjectRecord(rt, at, 0, node)) return false;
        }
        // The end marker must be the last byte, so data appended to a stream is refused.
        if (pos != data.size()) return Fail(fmt::format("{} bytes after the end of the stream", data.size() - pos));
        auto it = graph.nodeById.find(rootId);
        if (it == graph.nodeById.end()) return Fail(fmt::format("the root object {} is missing", rootId));
        if (graph.nodes[static_cast<size_t>(it->second)].kind != RNode::Kind::Object)
            return Fail("the root is not an object");
        return true;
    }

    std::string error;

private:
    // Keeps the first message and returns false, so a check can report and leave in one statement.
    bool Fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }
    bool Truncated() { return Fail(fmt::format("the file ends early (offset {} of {})", pos, data.size())); }
    // Cannot wrap: each advance of pos is checked against this first, so pos stays at or below
    // data.size().
    size_t Remaining() const { return data.size() - pos; }

    bool Byte(uint8_t& v) {
        if (Remaining() < 1) return Truncated();
        v = data[pos++];
        return true;
    }
    // Little-endian, built byte by byte so that neither the host's byte order nor alignment
    // matters: 01 02 00 00 gives 1 + 512 = 513. The shifts are done unsigned to keep the top byte
    // out of the sign bit.
    bool Int(int32_t& v) {
        if (Remaining() < 4) return Truncated();
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(data[pos + static_cast<size_t>(i)]) << (8 * i);
        pos += 4;
        v = static_cast<int32_t>(u);
        return true;
    }
    // Refuses a count that the rest of the file cannot hold before a container is sized by it.
    // `bytesEach` is the least space one item takes; 0 skips that test, for counts whose items may
    // be folded or are checked by the caller.
    bool Count(int32_t& v, const char* what, size_t bytesEach) {
        const size_t at = pos;
        if (!Int(v)) return false;
        if (v < 0) return Fail(fmt::format("negative {} {} at offset {}", what, v, at));
        if (bytesEach > 0 && static_cast<uint64_t>(v) * bytesEach > Remaining())
            return Fail(fmt::format("{} {} at offset {} is more than the file holds", what, v, at));
        return true;
    }
    // The length comes first, seven bits per byte with the lowest group first; a set high bit
    // means another byte follows. AC 02 is 44 + (2 << 7) = 300.
    bool String(std::string& s) {
        const size_t at = pos;
        uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t b = 0;
            if (!Byte(b)) return false;
            // The fifth byte may add only bits 28 to 30, which keeps the length below 2^31. The
            // mask includes the continuation bit, so a sixth byte is refused too and the shift
            // stays under 32.
            if (shift == 28 && (b & 0xF8) != 0) return Fail(fmt::format("bad string length at offset {}", at));
            length |= static_cast<uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (length > Remaining()) return Fail(fmt::format("string length {} at offset {} is more than the file holds", length, at));
        s.assign(reinterpret_cast<const char*>(data.data() + pos), length);
        pos += length;
        return true;
    }

    // 0 means a type this reader does not take. PrimitiveCode turns that into an error, so the
    // types that reach Primitive and PrimitiveElements have a real width.
    static size_t PrimitiveSize(PrimitiveType t) {
        switch (t) {
            case PrimitiveType::Boolean:
            case PrimitiveType::Byte:
            case PrimitiveType::SByte: return 1;
            case PrimitiveType::Int16:
            case PrimitiveType::UInt16: return 2;
            case PrimitiveType::Int32:
            case PrimitiveType::UInt32:
            case PrimitiveType::Single: return 4;
            case PrimitiveType::Int64:
            case PrimitiveType::UInt64:
            case PrimitiveType::Double:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime: return 8;
            default: return 0;
        }
    }
    bool PrimitiveCode(PrimitiveType& t) {
        const size_t at = pos;
        uint8_t b = 0;
        if (!Byte(b)) return false;
        t = static_cast<PrimitiveType>(b);
        if (PrimitiveSize(t) == 0) return Fail(fmt::format("unsupported primitive type {} at offset {}", b, at));
        return true;
    }
    // Keeps the raw bits, zero-extended, without interpreting them: an Int16 of -1 is held as
    // 0xFFFF. Whoever uses the value must convert it according to its type.
    bool Primitive(PrimitiveType t, RValue& v) {
        const size_t n = PrimitiveSize(t);
        if (Remaining() < n) return Truncated();
        uint64_t bits = 0;
        for (size_t i = 0; i < n; ++i) bits |= static_cast<uint64_t>(data[pos + i]) << (8 * i);
        pos += n;
        v = RValue{RValue::Kind::Primitive, t, bits, 0};
        return true;
    }

    // A library has to be defined before the first class that names it, because LibraryName looks
    // the id up at once.
    bool Library() {
        int32_t id = 0;
        std::string name;
        if (!Int(id) || !String(name)) return false;
        if (!libraries.emplace(id, std::move(name)).second) return Fail(fmt::format("library id {} is defined twice", id));
        return true;
    }
    bool LibraryName(int32_t id, std::string& name) {
        auto it = libraries.find(id);
        // Callers read the id immediately before this, so it began four bytes back.
        if (it == libraries.end()) return Fail(fmt::format("unknown library id {} at offset {}", id, pos - 4));
        name = it->second;
        return true;
    }

    // Reads whatever follows a type code: a primitive code, a class name, or a class name with a
    // library id. The plain kinds have nothing more, and a code outside the enum drops through the
    // switch to the failure at the end.
    bool MemberType(BinaryType bt, RMemberType& t) {
        t.binaryType = bt;
        switch (bt) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: return PrimitiveCode(t.primitive);
            case BinaryType::SystemClass: return String(t.className);
            case BinaryType::Class: {
                int32_t lib = 0;
                return String(t.className) && Int(lib) && LibraryName(lib, t.library);
            }
            case BinaryType::String:
            case BinaryType::Object:
            case BinaryType::ObjectArray:
            case BinaryType::StringArray: return true;
        }
        return Fail(fmt::format("unknown member type {} at offset {}", static_cast<int>(bt), pos - 1));
    }

    // Runs after a node's contents have been read, so nested objects get lower indexes than the
    // object holding them. Nodes are only appended during a read, which keeps an index valid once
    // given out. A repeated id is refused because references to it would be ambiguous.
    bool AddNode(RNode&& node, int& index) {
        if (node.id == 0) return Fail("an object has id 0");
        if (graph.nodes.size() >= limits.maxObjects) return Fail(fmt::format("more than {} objects", limits.maxObjects));
        index = static_cast<int>(graph.nodes.size());
        if (!graph.nodeById.emplace(node.id, index).second)
            return Fail(fmt::format("object id {} is used twice", node.id));
        graph.nodes.push_back(std::move(node));
        return true;
    }

    // Puts a class name to the caller's filter; an empty library means a system class, and the
    // message is worded to match.
    bool Accept(const std::string& name, const std::string& library, size_t at) {
        if (accept(name, library)) return true;
        if (library.empty()) return Fail(fmt::format("unexpected class '{}' at offset {}", name, at));
        return Fail(fmt::format("unexpected class '{}' from library '{}' at offset {}", name, library, at));
    }

    // A record that is an object: a class, an array or a string. `at` is its offset.
    bool ObjectRecord(RecordType rt, size_t at, int depth, int& index) {
        // Nesting recurses on the call stack, so this limit turns a very deep chain into an error
        // instead of a stack overflow.
        if (depth > limits.maxDepth) return Fail(fmt::format("records nested deeper than {} at offset {}", limits.maxDepth, at));
        switch (rt) {
            case RecordType::ClassWithId: return ClassWithId(depth, index);
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::SystemClassWithMembersAndTypes: return ClassWithTypes(rt, at, depth, index);
            case RecordType::BinaryObjectString: {
                RNode node;
                node.kind = RNode::Kind::String;
                return Int(node.id) && String(node.text) && AddNode(std::move(node), index);
            }
            case RecordType::BinaryArray: return BinaryArray(at, depth, index);
            case RecordType::ArraySinglePrimitive: return ArraySinglePrimitive(index);
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: return ArraySingle(rt, depth, index);
            // These forms name the fields but not their types, so there is no telling how many
            // bytes each value takes.
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembers:
                return Fail(fmt::format("class record without member types (record type {}) at offset {}", static_cast<int>(rt), at));
            default: return Fail(fmt::format("unexpected record type {} at offset {}", static_cast<int>(rt), at));
        }
    }

    // Reads an object that brings its own class description. The stream order is id, class name,
    // field count, all names, all type codes, the extra data for those codes, the library id (not
    // for system classes) and then the values.
    bool ClassWithTypes(RecordType rt, size_t at, int depth, int& index) {
        RClass cls;
        RNode node;
        int32_t count = 0;
        // A name takes at least its one length byte, hence the 1 passed to Count.
        if (!Int(node.id) || !String(cls.name) || !Count(count, "member count", 1)) return false;
        if (count > limits.maxMembers) return Fail(fmt::format("class {} has {} fields, more than {}", cls.name, count, limits.maxMembers));
        cls.memberNames.resize(static_cast<size_t>(count));
        for (auto& name : cls.memberNames) {
            if (!String(name)) return false;
        }
        if (static_cast<size_t>(count) > Remaining()) return Truncated();
        // The codes form one block and their extra data follows it, so codes are read by index
        // from here while pos walks the extras. For the fields Primitive, String, Primitive there
        // are three codes and then two primitive codes, as String has no extra.
        const size_t codes = pos;
        pos += static_cast<size_t>(count);
        cls.memberTypes.resize(static_cast<size_t>(count));
        for (size_t i = 0; i < cls.memberTypes.size(); ++i) {
            if (!MemberType(static_cast<BinaryType>(data[codes + i]), cls.memberTypes[i])) return false;
        }
        if (rt == RecordType::ClassWithMembersAndTypes) {
            int32_t lib = 0;
            if (!Int(lib) || !LibraryName(lib, cls.library)) return false;
        }
        // Must come before the class is registered: ClassWithId relies on the table holding
        // accepted classes only.
        if (!Accept(cls.name, cls.library, at)) return false;
        const int classIndex = static_cast<int>(graph.classes.size());
        // Registered before the values are read, so that an inline object of the same class, such
        // as the next link of a chain, can already refer to this description.
        if (!metadataById.emplace(node.id, classIndex).second) return Fail(fmt::format("object id {} is used twice", node.id));
        graph.classes.push_back(std::move(cls));
        node.classIndex = classIndex;
        return Members(std::move(node), depth, index);
    }

    // A further object of a class already described. `metadataId` is the id of the object that
    // brought the description, whose field layout is used again here, so both share one
    // classIndex.
    bool ClassWithId(int depth, int& index) {
        RNode node;
        int32_t metadataId = 0;
        if (!Int(node.id) || !Int(metadataId)) return false;
        auto it = metadataById.find(metadataId);
        if (it == metadataById.end()) return Fail(fmt::format("object {} refers to unknown class metadata {}", node.id, metadataId));
        node.classIndex = it->second;
        return Members(std::move(node), depth, index);
    }

    // Reads the values in the order of the class's fields. The node is a local until the end,
    // because inline objects append to graph.nodes meanwhile and a reference into that vector
    // could dangle.
    bool Members(RNode node, int depth, int& index) {
        // Inline records add classes while this one is read: no references into graph.classes.
        const size_t count = graph.classes[static_cast<size_t>(node.classIndex)].memberTypes.size();
        node.values.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const RMemberType& t = graph.classes[static_cast<size_t>(node.classIndex)].memberTypes[i];
            const BinaryType binaryType = t.binaryType;
            const PrimitiveType primitive = t.primitive;
            if (binaryType == BinaryType::Primitive) {
                if (!Primitive(primitive, node.values[i])) return false;
            } else {
                // -1 stands for "no run". A field holds exactly one value, so even a run of one
                // null is refused here; a null field has to be ObjectNull.
                int32_t nulls = -1;
                const size_t at = pos;
                if (!ValueRecord(depth, node.values[i], nulls)) return false;
                if (nulls >= 0) return Fail(fmt::format("a run of nulls outside an array at offset {}", at));
            }
        }
        return AddNode(std::move(node), index);
    }

    // One value given as a record: null, reference, boxed primitive or an inline object.
    // Library records may come first. A run of nulls sets `nulls` (left alone otherwise).
    bool ValueRecord(int depth, RValue& v, int32_t& nulls) {
        for (;;) {
            const size_t at = pos;
            uint8_t type = 0;
            if (!Byte(type)) return false;
            const auto rt = static_cast<RecordType>(type);
            switch (rt) {
                case RecordType::BinaryLibrary:
                    if (!Library()) return false;
                    // Continues the for loop, not the switch: the library is noted and the value
                    // itself is still to come.
                    continue;
                case RecordType::ObjectNull: v = RValue{}; return true;
                case RecordType::ObjectNullMultiple256: {
                    uint8_t n = 0;
                    if (!Byte(n)) return false;
                    nulls = n;
                    return true;
                }
                // A run takes no space per null, so there is no size to test against the file;
                // Elements checks that it fits the array.
                case RecordType::ObjectNullMultiple: return Count(nulls, "null count", 0);
                case RecordType::MemberReference: {
                    // For Ref, `index` is the object id from the stream; for Inline below it is a
                    // position in graph.nodes. The id is not looked up yet, since its object may
                    // come later.
                    v = RValue{RValue::Kind::Ref};
                    return Int(v.index);
                }
                case RecordType::MemberPrimitiveTyped: {
                    PrimitiveType t{};
                    return PrimitiveCode(t) && Primitive(t, v);
                }
                default: {
                    int node = -1;
                    if (!ObjectRecord(rt, at, depth + 1, node)) return false;
                    v = RValue{RValue::Kind::Inline, PrimitiveType::None, 0, node};
                    return true;
                }
            }
        }
    }

    // One budget for all arrays of the file. It is needed because a null run of five bytes can
    // claim millions of elements, which no check against the file size would catch. Subtracting,
    // rather than adding n to the count, cannot wrap, since `elements` never passes the limit.
    bool Budget(size_t n) {
        if (n > limits.maxElements - elements) return Fail(fmt::format("more than {} array elements", limits.maxElements));
        elements += n;
        return true;
    }

    // Elements given as records, with runs of nulls folded.
    bool Elements(RNode& node, int32_t length, int depth) {
        if (!Budget(static_cast<size_t>(length))) return false;
        // The claimed length alone does not decide the reservation. Runs of nulls may need more
        // than one element per remaining byte, and the vector then grows as they are read.
        node.values.reserve(std::min(static_cast<size_t>(length), Remaining()));
        while (node.values.size() < static_cast<size_t>(length)) {
            RValue v;
            int32_t nulls = -1;
            const size_t at = pos;
            if (!ValueRecord(depth, v, nulls)) return false;
            if (nulls >= 0) {
                // A run must fit what is left: with length 5 and three elements read, a run of 2
                // completes the array and a run of 3 fails.
                if (nulls == 0 || static_cast<size_t>(nulls) > static_cast<size_t>(length) - node.values.size())
                    return Fail(fmt::format("null run of {} at offset {} does not fit the array", nulls, at));
                // The new slots are default RValues, the same value a single ObjectNull gives.
                node.values.resize(node.values.size() + static_cast<size_t>(nulls));
            } else {
                node.values.push_back(v);
            }
        }
        return true;
    }

    // Elements are packed without record headers or null runs, so the exact size can be tested up
    // front: 1000 Int32 values need 4000 bytes.
    bool PrimitiveElements(RNode& node, int32_t length, PrimitiveType t) {
        if (static_cast<uint64_t>(length) * PrimitiveSize(t) > Remaining())
            return Fail(fmt::format("array length {} is more than the file holds", length));
        if (!Budget(static_cast<size_t>(length))) return false;
        node.values.resize(static_cast<size_t>(length));
        for (auto& v : node.values) {
            if (!Primitive(t, v)) return false;
        }
        return true;
    }

    // The general array record, which states its own shape, rank and element type. Only the
    // single-dimension shape is taken, so exactly one length follows the rank.
    bool BinaryArray(size_t at, int depth, int& index) {
        RNode node;
        node.kind = RNode::Kind::Array;
        uint8_t shape = 0;
        int32_t rank = 0, length = 0;
        if (!Int(node.id) || !Byte(shape) || !Int(rank)) return false;
        if (shape != static_cast<uint8_t>(BinaryArrayType::Single) || rank != 1)
            return Fail(fmt::format("unsupported array shape {} of rank {} at offset {}", shape, rank, at));
        // The element type is still unknown at this point, so the length is checked later, by
        // PrimitiveElements or Elements.
        if (!Count(length, "array length", 0)) return false;
        uint8_t code = 0;
        if (!Byte(code) || !MemberType(static_cast<BinaryType>(code), node.elementType)) return false;
        node.elementLibrary = node.elementType.library;
        // The element class is filtered here as well, so an empty array, or one holding nothing
        // but nulls, cannot name an unexpected class.
        if (node.elementType.binaryType == BinaryType::Class || node.elementType.binaryType == BinaryType::SystemClass) {
            if (!Accept(node.elementType.className, node.elementLibrary, at)) return false;
        }
        const bool ok = node.elementType.binaryType == BinaryType::Primitive
                            ? PrimitiveElements(node, length, node.elementType.primitive)
                            : Elements(node, length, depth);
        return ok && AddNode(std::move(node), index);
    }

    // The && chain runs left to right, which makes the order of its operands the order in the
    // stream; the element type is set by the time PrimitiveElements needs it.
    bool ArraySinglePrimitive(int& index) {
        RNode node;
        node.kind = RNode::Kind::Array;
        node.elementType.binaryType = BinaryType::Primitive;
        int32_t length = 0;
        return Int(node.id) && Count(length, "array length", 0) && PrimitiveCode(node.elementType.primitive) &&
               PrimitiveElements(node, length, node.elementType.primitive) && AddNode(std::move(node), index);
    }

    // The element type follows from the record type alone; the stream gives just an id and a
    // length before the elements.
    bool ArraySingle(RecordType rt, int depth, int& index) {
        RNode node;
        node.kind = RNode::Kind::Array;
        node.elementType.binaryType = rt == RecordType::ArraySingleObject ? BinaryType::Object : BinaryType::String;
        int32_t length = 0;
        return Int(node.id) && Count(length, "array length", 0) && Elements(node, length, depth) &&
               AddNode(std::move(node), index);
    }

    std::span<const uint8_t> data;
    const ClassFilter& accept;
    RGraph& graph;
    const ReadLimits& limits;
    size_t pos = 0;
    // Array elements counted so far over the whole stream; see Budget.
    size_t elements = 0;
    std::unordered_map<int32_t, std::string> libraries;
    // From the id of an object that brought its class description to that class's index in
    // graph.classes.
    std::unordered_map<int32_t, int> metadataById;
};

}  // namespace

// Gives nullptr both for a null value and for a failure; only a failure sets `error`, so pass in
// an empty string and test it afterwards. The pointer leads into `nodes` and holds until that
// vector changes.
const RNode* RGraph::Resolve(const RValue& v, std::string& error) const {
    switch (v.kind) {
        case RValue::Kind::Null: return nullptr;
        // The index came from AddNode during the read, so it needs no lookup, unlike a Ref.
        case RValue::Kind::Inline: return &nodes[static_cast<size_t>(v.index)];
        case RValue::Kind::Ref: {
            auto it = nodeById.find(v.index);
            if (it == nodeById.end()) {
                error = fmt::format("reference to object {}, which the file does not hold", v.index);
                return nullptr;
            }
            return &nodes[static_cast<size_t>(it->second)];
        }
        case RValue::Kind::Primitive: error = "a primitive value where an object belongs"; return nullptr;
    }
    return nullptr;
}

// On failure the graph is emptied again, so a caller never sees a half-read one. `error` is
// written only on failure and keeps its old text on success.
bool Read(std::span<const uint8_t> data, const ClassFilter& accept, RGraph& graph, std::string& error,
          const ReadLimits& limits) {
    graph = RGraph{};
    Reader reader(data, accept, graph, limits);
    if (reader.Run()) return true;
    error = reader.error.empty() ? std::string("unreadable file") : reader.error;
    graph = RGraph{};
    return false;
}

}  // namespace Orvanta::nrbf
