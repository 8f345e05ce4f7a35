/*
 * Turns an object graph into an MS-NRBF byte vector by draining a first-in, first-out queue of
 * node indices. Writing a node's record looks up an id for each node it references, and a node
 * looked up for the first time joins the queue, so the reference goes out before the record it
 * points to. Objects, libraries and inline enums draw their ids from one counter, so the order of
 * lookups decides the numbers in the output. A library record stands on its own, so a library has
 * to be registered before the record that names it begins.
 */
#include "framework/save/nrbf_writer.h"

#include <climits>
#include <deque>
#include <unordered_map>
#include <utility>

namespace Orvanta::nrbf {
namespace {

// Good for one Run, since the ids, counter and buffer are not reset; the graph is held by
// reference and must outlive the writer.
class Writer {
public:
    explicit Writer(const Graph& g) : graph(g), ids(g.Size(), 0) {}

    std::vector<uint8_t> Run(int root) {
        bool isNew = false;
        // Looked up before anything else so that the root takes id 1, which the header carries.
        const int32_t rootId = GetId(root, isNew);
        Byte(RecordType::SerializedStreamHeader);
        Int(rootId);
        Int(-1);
        Int(1);
        Int(0);
        queue.emplace_back(root, false);
        while (!queue.empty()) {
            // The pair is copied because pop_front destroys the front element, and writing the
            // node may append to the queue.
            const auto [index, asMember] = queue.front();
            queue.pop_front();
            const Node& node = graph.At(index);
            const int32_t id = ids[static_cast<size_t>(index)];
            if (node.kind == Node::Kind::Object) {
                // An object queued from an array slot looks its library up when it is written;
                // one queued from a member had that done by the member's owner.
                if (!asMember) LibraryId(node.cls->type.library);
                WriteObject(node, id);
            } else {
                // Primitive arrays have no element type, hence no library to look up.
                if (!asMember && node.elementType) LibraryId(node.elementType->library);
                WriteArray(node, id);
            }
        }
        Byte(RecordType::MessageEnd);
        return std::move(out);
    }

private:
    // A type resolved before its record starts. The primitive serves Primitive and PrimitiveArray,
    // the name serves both class kinds, and the library id is written for Class alone.
    struct TypeInfo {
        BinaryType binaryType;
        PrimitiveType primitive = PrimitiveType::None;
        std::string name;
        int32_t library = 0;
    };

    // .NET's id lookup: every call advances the counter (but a repeat of the previous lookup);
    // a new object takes the counter's value before the advance.
    int32_t GetId(int node, bool& isNew) {
        // With the counter at 3, looking up new node A twice running gives 3 both times and leaves
        // the counter at 4. Looking up A, new node B, then A gives 3, 4, 3 and leaves it at 6, so
        // 5 is never used as an id.
        if (previousToken == node) {
            isNew = false;
            return previousId;
        }
        const int32_t current = counter++;
        int32_t& id = ids[static_cast<size_t>(node)];
        // Zero can mean "not seen yet" because the counter starts at 1.
        isNew = id == 0;
        if (isNew) id = current;
        previousToken = node;
        previousId = id;
        return id;
    }

    // Value types written inline take the negated counter and are not remembered.
    int32_t ValueTypeId() { return -(counter++); }

    // Library ids come from the same counter; the library record is written on first use.
    int32_t LibraryId(const std::string& library) {
        if (library.empty()) return 0;
        for (const auto& [name, id] : libraries) {
            if (name == library) return id;
        }
        const int32_t id = counter++;
        // Makes the next GetId advance the counter even for the node looked up just before this
        // library; otherwise later ids would shift. Finding a known library above leaves the token
        // alone.
        previousToken = INT_MIN + static_cast<int>(libraries.size());  // a fresh token, never a node
        previousId = id;
        libraries.emplace_back(library, id);
        Byte(RecordType::BinaryLibrary);
        Int(id);
        String(library);
        return id;
    }

    TypeInfo ClassTypeInfo(const TypeName& type, const std::string& suffix = {}) {
        TypeInfo info{type.library.empty() ? BinaryType::SystemClass : BinaryType::Class};
        info.name = type.name + suffix;
        info.library = LibraryId(type.library);
        return info;
    }

    // A reference is described by its target: an array of class Foo becomes "Foo[]" with Foo's
    // library. Nulls and enum values fall back to the declaration.
    TypeInfo MemberTypeInfo(const MemberDecl& decl, const Value& value) {
        if (decl.binaryType == BinaryType::Primitive) return {BinaryType::Primitive, decl.primitive};
        if (value.kind == Value::Kind::Ref) {
            const Node& target = graph.At(value.node);
            if (target.kind == Node::Kind::Object) return ClassTypeInfo(target.cls->type);
            if (target.elementPrimitive != PrimitiveType::None)
                return {BinaryType::PrimitiveArray, target.elementPrimitive};
            return ClassTypeInfo(*target.elementType, "[]");
        }
        if (decl.binaryType == BinaryType::PrimitiveArray) return {BinaryType::PrimitiveArray, decl.primitive};
        return ClassTypeInfo(decl.type);
    }

    // The library a member's type lives in; looked up for every object, as .NET does.
    void TouchMemberLibrary(const MemberDecl& decl, const Value& value) {
        if (decl.binaryType == BinaryType::Primitive) return;
        if (value.kind == Value::Kind::Ref) {
            const Node& target = graph.At(value.node);
            if (target.kind == Node::Kind::Object) LibraryId(target.cls->type.library);
            else if (target.elementType) LibraryId(target.elementType->library);
            return;
        }
        LibraryId(decl.type.library);
    }

    void WriteObject(const Node& node, int32_t id) {
        const ClassDecl& cls = *node.cls;
        // Must run before the header, even when the metadata is reused: a new library's record
        // would otherwise land inside this object's record, and objects queued from members rely
        // on this lookup.
        for (size_t i = 0; i < cls.members.size(); ++i) TouchMemberLibrary(cls.members[i], node.values[i]);

        if (!WriteObjectHeader(id, cls.type)) {
            std::vector<TypeInfo> infos;
            infos.reserve(cls.members.size());
            for (size_t i = 0; i < cls.members.size(); ++i) infos.push_back(MemberTypeInfo(cls.members[i], node.values[i]));
            Int(static_cast<int32_t>(cls.members.size()));
            for (const auto& m : cls.members) String(m.name);
            // The format wants the type tags of all members first, then their additional info,
            // hence two passes.
            for (const auto& info : infos) Byte(info.binaryType);
            for (const auto& info : infos) AdditionalInfo(info);
            if (!cls.type.library.empty()) Int(LibraryId(cls.type.library));
        }
        // Values pair with members by position, so a node needs a value for each declared member.
        for (size_t i = 0; i < cls.members.size(); ++i) {
            const Value& v = node.values[i];
            switch (v.kind) {
                case Value::Kind::Null: Byte(RecordType::ObjectNull); break;
                case Value::Kind::Int32: Int(v.number); break;
                case Value::Kind::Boolean: out.push_back(static_cast<uint8_t>(v.number ? 1 : 0)); break;
                case Value::Kind::Ref: Reference(v.node, true); break;
                case Value::Kind::Enum: WriteEnum(ValueTypeId(), cls.members[i].type, v.number); break;
            }
        }
    }

    // Class record start: the full metadata the first time a class name is written, else a
    // ClassWithId naming the first object of that class. Returns true when metadata was reused.
    bool WriteObjectHeader(int32_t id, const TypeName& type) {
        if (auto it = metadata.find(type.name); it != metadata.end()) {
            Byte(RecordType::ClassWithId);
            Int(id);
            Int(it->second);
            return true;
        }
        // For an enum the stored id is negative, and later ClassWithId records repeat it as is.
        metadata.emplace(type.name, id);
        Byte(type.library.empty() ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes);
        Int(id);
        String(type.name);
        return false;
    }

    // The caller draws a new id for each value, even when the metadata is reused.
    void WriteEnum(int32_t id, const TypeName& type, int32_t value) {
        if (!WriteObjectHeader(id, type)) {
            Int(1);
            String("value__");
            Byte(BinaryType::Primitive);
            out.push_back(static_cast<uint8_t>(PrimitiveType::Int32));
            if (!type.library.empty()) Int(LibraryId(type.library));
        }
        Int(value);
    }

    void WriteArray(const Node& node, int32_t id) {
        const auto length = static_cast<int32_t>(node.values.size());
        if (node.elementPrimitive != PrimitiveType::None) {
            Byte(RecordType::ArraySinglePrimitive);
            Int(id);
            Int(length);
            out.push_back(static_cast<uint8_t>(node.elementPrimitive));
            for (const Value& v : node.values) {
                if (node.elementPrimitive == PrimitiveType::Boolean) out.push_back(static_cast<uint8_t>(v.number ? 1 : 0));
                else Int(v.number);
            }
            return;
        }
        // Resolved before the record's first byte, since the lookup may write a library record.
        const TypeInfo element = ClassTypeInfo(*node.elementType);
        Byte(RecordType::BinaryArray);
        Int(id);
        out.push_back(static_cast<uint8_t>(BinaryArrayType::Single));
        Int(1);
        Int(length);
        Byte(element.binaryType);
        AdditionalInfo(element);
        int32_t nulls = 0;
        for (const Value& v : node.values) {
            if (v.kind == Value::Kind::Null) {
                ++nulls;
                continue;
            }
            // A pending run goes out before the next element: ref, null, null, null, ref becomes a
            // reference, one record counting 3, and a reference.
            FlushNulls(nulls);
            if (v.kind == Value::Kind::Ref) Reference(v.node, false);
            else WriteEnum(ValueTypeId(), *node.elementType, v.number);
        }
        // Covers a run that reaches the end of the array.
        FlushNulls(nulls);
    }

    // Assigns the id now; Run later writes the target under the same id. The flag tells Run
    // whether the target's library was already looked up.
    void Reference(int node, bool asMember) {
        bool isNew = false;
        const int32_t id = GetId(node, isNew);
        if (isNew) queue.emplace_back(node, asMember);
        Byte(RecordType::MemberReference);
        Int(id);
    }

    // Writes nothing for zero. A run of 255 still fits the one-byte count, while 256 needs the
    // four-byte form. Clearing the caller's count starts the next run.
    void FlushNulls(int32_t& nulls) {
        if (nulls == 1) {
            Byte(RecordType::ObjectNull);
        } else if (nulls > 1 && nulls < 256) {
            Byte(RecordType::ObjectNullMultiple256);
            out.push_back(static_cast<uint8_t>(nulls));
        } else if (nulls >= 256) {
            Byte(RecordType::ObjectNullMultiple);
            Int(nulls);
        }
        nulls = 0;
    }

    void AdditionalInfo(const TypeInfo& info) {
        switch (info.binaryType) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: out.push_back(static_cast<uint8_t>(info.primitive)); break;
            case BinaryType::SystemClass: String(info.name); break;
            case BinaryType::Class:
                String(info.name);
                Int(info.library);
                break;
            default: break;
        }
    }

    template <class E>
    void Byte(E e) {
        out.push_back(static_cast<uint8_t>(e));
    }
    // Low byte first, so 300 becomes 2C 01 00 00; the unsigned copy keeps the shifts well defined
    // for negative ids.
    void Int(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(u >> s));
    }
    // Length-prefixed UTF-8: the byte count in 7-bit groups, low group first.
    void String(std::string_view s) {
        auto n = static_cast<uint32_t>(s.size());
        // A size of 300 gives AC 02. The body runs at least once, so an empty string still gets
        // its zero length byte.
        do {
            uint8_t b = n & 0x7F;
            n >>= 7;
            if (n) b |= 0x80;
            out.push_back(b);
        } while (n);
        out.insert(out.end(), s.begin(), s.end());
    }

    const Graph& graph;
    std::vector<int32_t> ids;
    std::vector<uint8_t> out;
    int32_t counter = 1;
    // Starts at a value that matches no node, so the first lookup is not taken for a repeat.
    int previousToken = INT_MAX;
    int32_t previousId = 0;
    std::vector<std::pair<std::string, int32_t>> libraries;
    std::unordered_map<std::string, int32_t> metadata;
    // Node index, and whether a member rather than an array slot (or the root) queued it.
    std::deque<std::pair<int, bool>> queue;
};

}  // namespace

std::vector<uint8_t> Write(const Graph& graph, int root) { return Writer(graph).Run(root); }

}  // namespace Orvanta::nrbf
