/*
 * Converts a GlobalSave or StoreSaveData to .NET binary-format bytes and back, in two stages each
 * way. Encoding walks the C++ objects with a GraphBuilder, which adds nodes laid out by the static
 * Schema, and hands the finished graph to nrbf::Write. Decoding has nrbf::Read build a graph with
 * AcceptClass as its class filter, then a Decoder checks that graph from the root down and copies
 * it out. Both directions remember the containers they have met, so one that saveObjects and
 * saveObjectsList share stays one object. A new record class has to be added to Schema,
 * GraphBuilder::Record, AcceptClass, Decoder::Record and NetClassName alike.
 */
#include "framework/save/save_codec.h"

#include "framework/save/nrbf_names.h"
#include "framework/save/nrbf_reader.h"
#include "framework/save/nrbf_writer.h"

#include <fmt/format.h>

#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

namespace Orvanta {
namespace {

namespace names = nrbf_names;
using nrbf::BinaryType;
using nrbf::PrimitiveType;

// Puts the full name of a generic list together from its element type and that type's library.
// ListElement takes the same form apart when reading, so the two have to agree.
std::string ListName(std::string_view element, std::string_view library) {
    return fmt::format("{}{}, {}]]", names::LIST_PREFIX, element, library);
}

// ---------------------------------------------------------------------------------------------
// Schema: the classes and their fields in declared order (the order the file lists them).

struct Schema {
    // The member order declared for a class is also the order in which GraphBuilder passes its
    // values, so moving a field here means moving its value there.
    nrbf::ClassDecl globalSave, container, containerList, simpleInt, buyingPoint, upgrade, currency, pile,
        resourceList, tutorial, store, intList;
    // Element types of the two class arrays. Array nodes keep pointers to these, and object nodes
    // keep pointers to the declarations above, so a schema has to outlive the graphs built from
    // it.
    nrbf::TypeName containerType, resourceType;
};

// A primitive member is fully described by its PrimitiveType, so the type name at the end stays
// empty.
nrbf::MemberDecl Int32Member(std::string name) {
    return {std::move(name), BinaryType::Primitive, PrimitiveType::Int32, {}};
}
nrbf::MemberDecl BoolMember(std::string name) {
    return {std::move(name), BinaryType::Primitive, PrimitiveType::Boolean, {}};
}
// An empty library means a class of the .NET runtime itself, which the format marks as SystemClass
// and names without a library. Other classes need both the name and the library.
nrbf::MemberDecl ClassMember(std::string name, std::string type, std::string library) {
    const BinaryType bt = library.empty() ? BinaryType::SystemClass : BinaryType::Class;
    return {std::move(name), bt, PrimitiveType::None, {std::move(type), std::move(library)}};
}

// Built once, on first use, and constant from then on. The addresses of its parts therefore stay
// valid for as long as any graph node points at them.
const Schema& TheSchema() {
    static const Schema s = [] {
        const std::string lib(names::LIBRARY);
        const std::string containers = ListName(names::SAVED_DATA_CONTAINER, names::LIBRARY);
        const std::string resources = ListName(names::RESOURCE_TYPE, names::LIBRARY);
        const std::string ints = ListName(names::INT32, names::MSCORLIB);
        Schema k;
        k.containerType = {std::string(names::SAVED_DATA_CONTAINER), lib};
        k.resourceType = {std::string(names::RESOURCE_TYPE), lib};
        k.globalSave = {{std::string(names::GLOBAL_SAVE), lib},
                        {Int32Member("levelId"),
                         ClassMember("saveObjects", std::string(names::SAVED_DATA_CONTAINER) + "[]", lib),
                         ClassMember("saveObjectsList", containers, "")}};
        // Copies containerType, so that has to be filled in before this line.
        k.container = {k.containerType,
                       {Int32Member("hash"), ClassMember("saveObject", std::string(names::SAVE_OBJECT_INTERFACE), lib)}};
        // The list class carries no library of its own. The element's library is already part of
        // the generic name, which is why AcceptClass takes such names apart instead of comparing a
        // library.
        k.containerList = {{containers, ""},
                           {ClassMember("_items", std::string(names::SAVED_DATA_CONTAINER) + "[]", lib),
                            Int32Member("_size"), Int32Member("_version")}};
        k.simpleInt = {{std::string(names::SIMPLE_INT_SAVE), lib}, {Int32Member("value")}};
        // Declared fields first, then the inherited ones, as .NET lists them.
        k.buyingPoint = {{std::string(names::BUYING_POINT_SAVE), lib}, {BoolMember("isBought"), Int32Member("value")}};
        k.upgrade = {{std::string(names::UPGRADE_SAVABLE_OBJECT), lib}, {Int32Member("upgradeLevel")}};
        k.currency = {{std::string(names::CURRENCY_SAVE), lib}, {Int32Member("amount")}};
        k.pile = {{std::string(names::RESOURCE_PILE_SAVE), lib},
                  {ClassMember("storedResources", std::string(names::RESOURCE_TYPE) + "[]", lib),
                   ClassMember("storedResourcesList", resources, "")}};
        k.resourceList = {{resources, ""},
                          {ClassMember("_items", std::string(names::RESOURCE_TYPE) + "[]", lib), Int32Member("_size"),
                           Int32Member("_version")}};
        k.tutorial = {{std::string(names::TUTORIAL_LEVEL_SAVE), lib}, {BoolMember("isFinished"), Int32Member("progress")}};
        k.store = {{std::string(names::STORE_SAVE_DATA), lib},
                   {ClassMember("unlockedProductsIds", ints, ""), Int32Member("selectedCharacterSkinId"),
                    Int32Member("selectedEnvironmentSkinId")}};
        // An array of primitives needs only its element's primitive type, unlike the `_items` of
        // the other two lists, which name a class and its library.
        nrbf::MemberDecl items{"_items", BinaryType::PrimitiveArray, PrimitiveType::Int32, {}};
        k.intList = {{ints, ""}, {items, Int32Member("_size"), Int32Member("_version")}};
        return k;
    }();
    return s;
}

// ---------------------------------------------------------------------------------------------
// Encoding

class GraphBuilder {
public:
    nrbf::Graph graph;

    // Adds the whole save to the graph and returns the index of its root node. Children are added
    // before the objects that refer to them, because a reference needs the child's index.
    int GlobalSaveNode(const GlobalSave& save) {
        const Schema& k = TheSchema();
        // Room for the usual worst case. A pile is the largest record and takes five nodes:
        // container, pile, list and two arrays. Ten pile containers reserve 68 and need at most
        // 54, the four extra being the root, the list and two arrays, as long as saveObjects holds
        // no containers of its own.
        graph.Reserve(8 + save.saveObjectsList.size() * 6);
        // An absent saveObjects is written as null and an empty one as an empty array. Decoding
        // keeps the two apart, so they must not be merged here.
        const nrbf::Value array = save.saveObjects ? nrbf::Value::Ref(ContainerArray(*save.saveObjects)) : nrbf::Value::Null();
        const int list = Object(k.containerList, {nrbf::Value::Ref(ContainerArray(save.saveObjectsList)),
                                                  nrbf::Value::Int(static_cast<int32_t>(save.saveObjectsList.size())),
                                                  nrbf::Value::Int(0)});
        return Object(k.globalSave, {nrbf::Value::Int(save.levelId), array, nrbf::Value::Ref(list)});
    }

    // Adds the store record and returns its index. An empty id list still gets a list object with
    // an empty array behind it, never a null reference.
    int StoreNode(const StoreSaveData& data) {
        const Schema& k = TheSchema();
        int items = emptyInts;
        if (data.unlockedProductsIds.empty()) {
            if (items < 0) items = emptyInts = PrimitiveArray({});
        } else {
            items = PrimitiveArray(data.unlockedProductsIds);
        }
        const int list = Object(k.intList, {nrbf::Value::Ref(items),
                                            nrbf::Value::Int(static_cast<int32_t>(data.unlockedProductsIds.size())),
                                            nrbf::Value::Int(0)});
        return Object(k.store, {nrbf::Value::Ref(list), nrbf::Value::Int(data.selectedCharacterSkinId),
                                nrbf::Value::Int(data.selectedEnvironmentSkinId)});
    }

private:
    // Adds one object node. The values are matched to the class's members by position alone, so
    // each caller lists them in the order of the schema. The node keeps the address of cls, which
    // must therefore be a member of TheSchema() and not a temporary.
    int Object(const nrbf::ClassDecl& cls, std::vector<nrbf::Value> values) {
        nrbf::Node n;
        n.kind = nrbf::Node::Kind::Object;
        n.cls = &cls;
        n.values = std::move(values);
        return graph.Add(std::move(n));
    }

    // Does not look for a shared empty array itself; StoreNode handles that through emptyInts
    // before it calls here.
    int PrimitiveArray(const std::vector<int32_t>& values) {
        nrbf::Node n;
        n.kind = nrbf::Node::Kind::Array;
        n.elementPrimitive = PrimitiveType::Int32;
        for (int32_t v : values) n.values.push_back(nrbf::Value::Int(v));
        return graph.Add(std::move(n));
    }

    // Returns the index of an array node for the containers, with a null value for each null
    // pointer. The first empty array is remembered and reused, so an empty saveObjects and an
    // empty saveObjectsList both refer to the same node.
    int ContainerArray(const SavedDataContainerList& list) {
        if (list.empty() && emptyContainers >= 0) return emptyContainers;
        nrbf::Node n;
        n.kind = nrbf::Node::Kind::Array;
        n.elementType = &TheSchema().containerType;
        std::vector<nrbf::Value> values;
        for (const auto& c : list) values.push_back(c ? nrbf::Value::Ref(Container(*c)) : nrbf::Value::Null());
        n.values = std::move(values);
        const int index = graph.Add(std::move(n));
        if (list.empty()) emptyContainers = index;
        return index;
    }

    // Returns the node for this container, making it only on the first visit. The key is the
    // container's address, so a container held by both lists becomes one node with two references,
    // and the save must not change while the builder is in use.
    int Container(const SavedDataContainer& c) {
        if (auto it = containers.find(&c); it != containers.end()) return it->second;
        const nrbf::Value record = c.saveObject ? Record(*c.saveObject) : nrbf::Value::Null();
        const int index = Object(TheSchema().container, {nrbf::Value::Int(c.hash), record});
        containers.emplace(&c, index);
        return index;
    }

    // Adds the node for a record and returns a reference to it. The exact dynamic type decides, so
    // the order of the tests does not matter and a class derived from one of these does not match.
    // No map is needed as for containers, because each record is owned by one container through a
    // unique_ptr.
    nrbf::Value Record(const ISaveObject& r) {
        const Schema& k = TheSchema();
        const std::type_info& t = typeid(r);
        if (t == typeid(SimpleIntSave)) {
            return nrbf::Value::Ref(Object(k.simpleInt, {nrbf::Value::Int(static_cast<const SimpleIntSave&>(r).value)}));
        }
        if (t == typeid(BuyingPointSave)) {
            const auto& b = static_cast<const BuyingPointSave&>(r);
            return nrbf::Value::Ref(Object(k.buyingPoint, {nrbf::Value::Bool(b.isBought), nrbf::Value::Int(b.value)}));
        }
        if (t == typeid(UpgradeSavableObject)) {
            const auto& u = static_cast<const UpgradeSavableObject&>(r);
            return nrbf::Value::Ref(Object(k.upgrade, {nrbf::Value::Int(u.upgradeLevel)}));
        }
        if (t == typeid(CurrencySave)) {
            return nrbf::Value::Ref(Object(k.currency, {nrbf::Value::Int(static_cast<const CurrencySave&>(r).amount)}));
        }
        if (t == typeid(ResourcePileSave)) {
            const auto& p = static_cast<const ResourcePileSave&>(r);
            const int list = Object(k.resourceList, {nrbf::Value::Ref(ResourceArray(p.storedResourcesList)),
                                                     nrbf::Value::Int(static_cast<int32_t>(p.storedResourcesList.size())),
                                                     nrbf::Value::Int(0)});
            // Written after the list node is made, but the writer orders by reference, not by node.
            return nrbf::Value::Ref(Object(k.pile, {nrbf::Value::Ref(ResourceArray(p.storedResources)), nrbf::Value::Ref(list)}));
        }
        if (t == typeid(TutorialLevelSave)) {
            const auto& s = static_cast<const TutorialLevelSave&>(r);
            return nrbf::Value::Ref(Object(k.tutorial, {nrbf::Value::Bool(s.isFinished), nrbf::Value::Int(s.progress)}));
        }
        return nrbf::Value::Null();  // not a record class of the file
    }

    // Each element is written as an enum value holding its raw number, so numbers outside the
    // enumeration are kept. Empty arrays share one node across all piles and across both fields of
    // a pile.
    int ResourceArray(const std::vector<Portivo::ResourceType>& values) {
        if (values.empty() && emptyResources >= 0) return emptyResources;
        nrbf::Node n;
        n.kind = nrbf::Node::Kind::Array;
        n.elementType = &TheSchema().resourceType;
        for (auto v : values) n.values.push_back(nrbf::Value::Enum(static_cast<int32_t>(v)));
        const int index = graph.Add(std::move(n));
        if (values.empty()) emptyResources = index;
        return index;
    }

    // Indices of the shared empty arrays, one for each element type; -1 until the first one is
    // made.
    int emptyContainers = -1;
    int emptyResources = -1;
    int emptyInts = -1;
    std::unordered_map<const SavedDataContainer*, int> containers;
};

// ---------------------------------------------------------------------------------------------
// Decoding

std::string_view SimpleName(std::string_view library) {
    // Without a comma find gives npos and substr keeps the whole string. "Lib, Culture=neutral"
    // becomes "Lib", so the version and the other parts of a library name play no role in later
    // comparisons.
    const auto comma = library.find(',');
    std::string_view s = library.substr(0, comma);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// "System.Collections.Generic.List`1[[T, Library, ...]]" -> T and the library's simple name.
bool ListElement(std::string_view name, std::string_view& element, std::string_view& library) {
    if (!name.starts_with(names::LIST_PREFIX) || !name.ends_with("]]")) return false;
    // Drops the prefix and the closing brackets, leaving for example "T, Lib, Culture=neutral".
    // The first comma ends the element, giving "T". SimpleName then cuts the rest to " Lib", and
    // the loop below removes the leading space.
    std::string_view inner = name.substr(names::LIST_PREFIX.size(), name.size() - names::LIST_PREFIX.size() - 2);
    const auto comma = inner.find(',');
    if (comma == std::string_view::npos) return false;
    element = inner.substr(0, comma);
    library = SimpleName(inner.substr(comma + 1));
    while (!library.empty() && library.front() == ' ') library.remove_prefix(1);
    return true;
}

// Compares the library by its simple name, so pass that and not the full library string.
bool IsListOf(std::string_view name, std::string_view element, std::string_view library) {
    std::string_view e, l;
    return ListElement(name, e, l) && e == element && l == library;
}

// The filter given to nrbf::Read. Classes without a library can only be the three list types; all
// others must come from the game's library and be on the list below. It settles only which classes
// may occur at all, and the Decoder checks that each stands in the right place.
bool AcceptClass(std::string_view name, std::string_view library) {
    if (library.empty()) {
        return IsListOf(name, names::SAVED_DATA_CONTAINER, names::LIBRARY_SIMPLE_NAME) ||
               IsListOf(name, names::RESOURCE_TYPE, names::LIBRARY_SIMPLE_NAME) ||
               IsListOf(name, names::INT32, "mscorlib");
    }
    if (SimpleName(library) != names::LIBRARY_SIMPLE_NAME) return false;
    for (std::string_view known : {names::GLOBAL_SAVE, names::SAVED_DATA_CONTAINER, names::SIMPLE_INT_SAVE,
                                   names::BUYING_POINT_SAVE, names::CURRENCY_SAVE, names::STORE_SAVE_DATA,
                                   names::UPGRADE_SAVABLE_OBJECT, names::RESOURCE_PILE_SAVE, names::TUTORIAL_LEVEL_SAVE,
                                   names::RESOURCE_TYPE}) {
        if (name == known) return true;
    }
    return false;
}

// Where a value sits in the graph, rendered only for an error message.
struct Path {
    // Points at a Path further up the call chain, often a temporary in the caller's expression. A
    // Path is therefore good only during the call it is passed to and must not be stored.
    const Path* parent = nullptr;
    std::string_view field;
    long index = -1;

    // Goes to the outermost parent first and appends on the way back, with a dot before a field
    // and none before an index. A record in the third slot of the list reads
    // "saveObjectsList._items[2].saveObject".
    std::string Str() const {
        std::string s = parent ? parent->Str() : std::string();
        if (!field.empty()) {
            if (!s.empty()) s += '.';
            s += field;
        }
        if (index >= 0) s += fmt::format("[{}]", index);
        return s;
    }
};

// Checks a graph against the expected classes while copying it into the save structures. Each
// method returns false once error is set, and callers stop at once, so the first problem is the
// one reported. One Decoder serves one graph, since its containers and records are keyed by that
// graph's nodes.
class Decoder {
public:
    Decoder(const nrbf::RGraph& g, std::string& e) : graph(g), error(e) {}

    // Has to succeed before Save or Store is called, since those read the root's fields without
    // checking its class again.
    bool Root(std::string_view className, const nrbf::RNode*& root) {
        root = &graph.nodes[static_cast<size_t>(graph.nodeById.at(graph.rootId))];
        return Expect(root, className, Path{nullptr, "root"});
    }

    // Fills out as it goes, so after a failure it may be half filled. DecodeGlobalSave passes a
    // local object for that reason.
    bool Save(const nrbf::RNode& root, GlobalSave& out) {
        if (!Fields(root, {"levelId", "saveObjects", "saveObjectsList"}, Path{nullptr, "root"})) return false;
        const nrbf::RNode* array = nullptr;
        const nrbf::RNode* list = nullptr;
        if (!Int32Field(root, "levelId", out.levelId, Path{nullptr, "levelId"}) || !RefField(root, "saveObjects", array, Path{nullptr, "saveObjects"}) ||
            !RefField(root, "saveObjectsList", list, Path{nullptr, "saveObjectsList"}))
            return false;
        if (array) {
            // Makes the list present even if the array turns out to be empty. A null or missing
            // field leaves it absent.
            out.saveObjects.emplace();
            if (!ContainerArray(*array, -1, *out.saveObjects, Path{nullptr, "saveObjects"})) return false;
        }
        if (list && !ContainerList(*list, out.saveObjectsList, Path{nullptr, "saveObjectsList"})) return false;
        return true;
    }

    // A null or missing id list is accepted and leaves the ids at their default.
    bool Store(const nrbf::RNode& root, StoreSaveData& out) {
        if (!Fields(root, {"unlockedProductsIds", "selectedCharacterSkinId", "selectedEnvironmentSkinId"}, Path{nullptr, "root"}))
            return false;
        const nrbf::RNode* list = nullptr;
        if (!Int32Field(root, "selectedCharacterSkinId", out.selectedCharacterSkinId, Path{nullptr, "selectedCharacterSkinId"}) ||
            !Int32Field(root, "selectedEnvironmentSkinId", out.selectedEnvironmentSkinId, Path{nullptr, "selectedEnvironmentSkinId"}) ||
            !RefField(root, "unlockedProductsIds", list, Path{nullptr, "unlockedProductsIds"}))
            return false;
        return !list || IntList(*list, out.unlockedProductsIds, Path{nullptr, "unlockedProductsIds"});
    }

private:
    // Returns false so that callers can report and leave in one statement.
    bool Fail(const Path& path, const std::string& message) {
        error = path.Str() + ": " + message;
        return false;
    }

    std::string ClassName(const nrbf::RNode& n) const {
        switch (n.kind) {
            case nrbf::RNode::Kind::Object: return graph.ClassOf(n).name;
            case nrbf::RNode::Kind::Array: return "an array";
            case nrbf::RNode::Kind::String: return "a string";
        }
        return {};
    }

    // A null node is allowed here and reported as "found null". The kind is tested before ClassOf,
    // since only objects have a class.
    bool Expect(const nrbf::RNode* n, std::string_view className, const Path& path) {
        if (n && n->kind == nrbf::RNode::Kind::Object && graph.ClassOf(*n).name == className) return true;
        return Fail(path, fmt::format("expected {}, found {}", className, n ? ClassName(*n) : "null"));
    }

    // Every field the record carries must be one of the class's; missing ones keep defaults.
    bool Fields(const nrbf::RNode& n, std::initializer_list<std::string_view> allowed, const Path& path) {
        const auto& names = graph.ClassOf(n).memberNames;
        for (size_t i = 0; i < names.size(); ++i) {
            bool known = false;
            for (auto a : allowed) known = known || names[i] == a;
            if (!known) return Fail(path, fmt::format("unexpected field '{}' in {}", names[i], graph.ClassOf(n).name));
            // Find returns the first match, so a repeated field would otherwise be ignored without
            // notice. The double loop stays short: at most three names are allowed for any class,
            // so a fourth is either unknown or a repeat.
            for (size_t j = 0; j < i; ++j) {
                if (names[j] == names[i]) return Fail(path, fmt::format("field '{}' appears twice", names[i]));
            }
        }
        return true;
    }

    // Looks the position up by name in the class as the file declares it, so the reader does not
    // depend on field order as the encoder does. Returns -1 if the field is missing.
    int Find(const nrbf::RNode& n, std::string_view name) const {
        const auto& names = graph.ClassOf(n).memberNames;
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) return static_cast<int>(i);
        }
        return -1;
    }

    // Sets out to the stored value, or to null if the class lacks the field. Both count as
    // success; only a value of another kind or type fails.
    bool PrimitiveField(const nrbf::RNode& n, std::string_view name, PrimitiveType type, const nrbf::RValue*& out,
                        const Path& path) {
        out = nullptr;
        const int i = Find(n, name);
        if (i < 0) return true;
        const nrbf::RValue& v = n.values[static_cast<size_t>(i)];
        if (v.kind != nrbf::RValue::Kind::Primitive || v.primitive != type)
            return Fail(path, fmt::format("expected a {} value", type == PrimitiveType::Int32 ? "32-bit integer" : "boolean"));
        out = &v;
        return true;
    }
    bool Int32Field(const nrbf::RNode& n, std::string_view name, int32_t& out, const Path& path) {
        const nrbf::RValue* v = nullptr;
        if (!PrimitiveField(n, name, PrimitiveType::Int32, v, path)) return false;
        // A missing field leaves the caller's value alone, which is how defaults survive.
        if (v) out = v->AsInt32();
        return true;
    }
    bool BoolField(const nrbf::RNode& n, std::string_view name, bool& out, const Path& path) {
        const nrbf::RValue* v = nullptr;
        if (!PrimitiveField(n, name, PrimitiveType::Boolean, v, path)) return false;
        // Only the lowest byte holds the boolean, and any value but zero counts as true.
        if (v) out = (v->bits & 0xFF) != 0;
        return true;
    }
    // A missing field and a null reference both give a null out and success, so callers cannot
    // tell them apart and have to test the pointer.
    bool RefField(const nrbf::RNode& n, std::string_view name, const nrbf::RNode*& out, const Path& path) {
        out = nullptr;
        const int i = Find(n, name);
        if (i < 0) return true;
        return Resolve(n.values[static_cast<size_t>(i)], out, path);
    }
    // The graph reports failure through the message and not through the pointer, because null is
    // also a valid result.
    bool Resolve(const nrbf::RValue& v, const nrbf::RNode*& out, const Path& path) {
        std::string message;
        out = graph.Resolve(v, message);
        return message.empty() || Fail(path, message);
    }

    // Rejects arrays of primitives as well, since their binary type is not Class.
    bool ArrayOf(const nrbf::RNode& n, std::string_view element, const Path& path) {
        if (n.kind == nrbf::RNode::Kind::Array && n.elementType.binaryType == BinaryType::Class &&
            n.elementType.className == element)
            return true;
        return Fail(path, fmt::format("expected an array of {}", element));
    }

    // A List`1: its element array and its count, checked against each other.
    bool ListParts(const nrbf::RNode& n, std::string_view element, std::string_view library, const nrbf::RNode*& items,
                   int32_t& size, const Path& path) {
        if (n.kind != nrbf::RNode::Kind::Object || !IsListOf(graph.ClassOf(n).name, element, library))
            return Fail(path, fmt::format("expected a list of {}, found {}", element, ClassName(n)));
        // The version must have the right type if it is there, but its value is dropped; encoding
        // writes 0 again.
        int32_t version = 0;
        size = 0;
        if (!Fields(n, {"_items", "_size", "_version"}, path) || !RefField(n, "_items", items, Path{&path, "_items"}) ||
            !Int32Field(n, "_size", size, Path{&path, "_size"}) || !Int32Field(n, "_version", version, Path{&path, "_version"}))
            return false;
        // A missing array, or an object that is no array, counts as having no slots, so only a
        // count of 0 passes with it. Spare slots are fine: a count of 2 with 4 slots is accepted,
        // a count of 3 with 2 slots is not.
        const size_t capacity = items && items->kind == nrbf::RNode::Kind::Array ? items->values.size() : 0;
        if (size < 0 || static_cast<size_t>(size) > capacity)
            return Fail(path, fmt::format("list count {} does not fit its {} slots", size, capacity));
        return true;
    }

    // Appends the containers of the first count slots; a negative count means the whole array.
    // ListParts has already turned down negative list counts, so -1 comes only from callers with a
    // plain array. As null slots are skipped, [A, null, B] becomes [A, B] and positions can shift.
    bool ContainerArray(const nrbf::RNode& n, int32_t count, SavedDataContainerList& out, const Path& path) {
        if (!ArrayOf(n, nrbf_names::SAVED_DATA_CONTAINER, path)) return false;
        const size_t used = count < 0 ? n.values.size() : static_cast<size_t>(count);
        for (size_t i = 0; i < used; ++i) {
            const Path at{&path, {}, static_cast<long>(i)};
            const nrbf::RNode* c = nullptr;
            if (!Resolve(n.values[i], c, at)) return false;
            if (!c) continue;  // a null slot holds no record; it is dropped
            std::shared_ptr<SavedDataContainer> container;
            if (!Container(*c, container, at)) return false;
            out.push_back(std::move(container));
        }
        return true;
    }

    // Passes the list's own count on, so slots beyond it are not looked at.
    bool ContainerList(const nrbf::RNode& n, SavedDataContainerList& out, const Path& path) {
        const nrbf::RNode* items = nullptr;
        int32_t size = 0;
        if (!ListParts(n, nrbf_names::SAVED_DATA_CONTAINER, nrbf_names::LIBRARY_SIMPLE_NAME, items, size, path)) return false;
        return !items || ContainerArray(*items, size, out, Path{&path, "_items"});
    }

    // The first visit decodes the container and remembers it by its node. Later references get the
    // same shared_ptr, so a container in both saveObjects and saveObjectsList is one object in
    // memory too. The recursion ends because a record leads only to resource arrays and lists,
    // never back to a container.
    bool Container(const nrbf::RNode& n, std::shared_ptr<SavedDataContainer>& out, const Path& path) {
        if (auto it = containers.find(&n); it != containers.end()) {
            out = it->second;
            return true;
        }
        if (!Expect(&n, nrbf_names::SAVED_DATA_CONTAINER, path) || !Fields(n, {"hash", "saveObject"}, path)) return false;
        auto c = std::make_shared<SavedDataContainer>();
        const nrbf::RNode* record = nullptr;
        if (!Int32Field(n, "hash", c->hash, Path{&path, "hash"}) || !RefField(n, "saveObject", record, Path{&path, "saveObject"}))
            return false;
        // A null or missing record is valid and leaves saveObject empty. The encoder writes such a
        // null for types it does not know.
        if (record && !Record(*record, c->saveObject, Path{&path, "saveObject"})) return false;
        containers.emplace(&n, c);
        out = std::move(c);
        return true;
    }

    // Picks the C++ type by the class name in the file and checks that class's fields. The new
    // record is handed to out only when it is complete.
    bool Record(const nrbf::RNode& n, std::unique_ptr<ISaveObject>& out, const Path& path) {
        if (n.kind != nrbf::RNode::Kind::Object) return Fail(path, fmt::format("expected a record, found {}", ClassName(n)));
        // A container owns its record through a unique_ptr, so two owners cannot be represented. A
        // container referenced twice does not end up here, because Container returns the
        // remembered one before it reads the record.
        if (!records.insert(&n).second) return Fail(path, "one record is held by two containers");
        const std::string& name = graph.ClassOf(n).name;
        if (name == nrbf_names::SIMPLE_INT_SAVE) {
            auto r = std::make_unique<SimpleIntSave>();
            if (!Fields(n, {"value"}, path) || !Int32Field(n, "value", r->value, Path{&path, "value"})) return false;
            out = std::move(r);
        } else if (name == nrbf_names::BUYING_POINT_SAVE) {
            auto r = std::make_unique<BuyingPointSave>();
            if (!Fields(n, {"isBought", "value"}, path) || !BoolField(n, "isBought", r->isBought, Path{&path, "isBought"}) ||
                !Int32Field(n, "value", r->value, Path{&path, "value"}))
                return false;
            out = std::move(r);
        } else if (name == nrbf_names::UPGRADE_SAVABLE_OBJECT) {
            auto r = std::make_unique<UpgradeSavableObject>();
            if (!Fields(n, {"upgradeLevel"}, path) || !Int32Field(n, "upgradeLevel", r->upgradeLevel, Path{&path, "upgradeLevel"}))
                return false;
            out = std::move(r);
        } else if (name == nrbf_names::CURRENCY_SAVE) {
            auto r = std::make_unique<CurrencySave>();
            if (!Fields(n, {"amount"}, path) || !Int32Field(n, "amount", r->amount, Path{&path, "amount"})) return false;
            out = std::move(r);
        } else if (name == nrbf_names::RESOURCE_PILE_SAVE) {
            auto r = std::make_unique<ResourcePileSave>();
            const nrbf::RNode* array = nullptr;
            const nrbf::RNode* list = nullptr;
            if (!Fields(n, {"storedResources", "storedResourcesList"}, path) ||
                !RefField(n, "storedResources", array, Path{&path, "storedResources"}) ||
                !RefField(n, "storedResourcesList", list, Path{&path, "storedResourcesList"}))
                return false;
            // Arrays may be shared between fields and piles, as the encoder does with empty ones,
            // since the elements are copied into each vector.
            if (array && !ResourceArray(*array, -1, r->storedResources, Path{&path, "storedResources"})) return false;
            if (list && !ResourceList(*list, r->storedResourcesList, Path{&path, "storedResourcesList"})) return false;
            out = std::move(r);
        } else if (name == nrbf_names::TUTORIAL_LEVEL_SAVE) {
            auto r = std::make_unique<TutorialLevelSave>();
            if (!Fields(n, {"isFinished", "progress"}, path) || !BoolField(n, "isFinished", r->isFinished, Path{&path, "isFinished"}) ||
                !Int32Field(n, "progress", r->progress, Path{&path, "progress"}))
                return false;
            out = std::move(r);
        } else {
            // Also reached for classes that AcceptClass lets through but that are no records, such
            // as a container in the place of a record.
            return Fail(path, fmt::format("{} is not a record class", name));
        }
        return true;
    }

    // Each element is an object with a single number field, not a bare integer, so it is resolved
    // and checked like other objects. A null element is an error here, unlike in ContainerArray. A
    // negative count means the whole array.
    bool ResourceArray(const nrbf::RNode& n, int32_t count, std::vector<Portivo::ResourceType>& out, const Path& path) {
        if (!ArrayOf(n, nrbf_names::RESOURCE_TYPE, path)) return false;
        const size_t used = count < 0 ? n.values.size() : static_cast<size_t>(count);
        out.reserve(used);
        for (size_t i = 0; i < used; ++i) {
            const Path at{&path, {}, static_cast<long>(i)};
            const nrbf::RNode* e = nullptr;
            if (!Resolve(n.values[i], e, at) || !Expect(e, nrbf_names::RESOURCE_TYPE, at) ||
                !Fields(*e, {nrbf_names::ENUM_VALUE_FIELD}, at))
                return false;
            // If the element lacks its number field, it reads as 0, which is Box.
            int32_t v = 0;
            if (!Int32Field(*e, nrbf_names::ENUM_VALUE_FIELD, v, at)) return false;
            // Numbers outside the enumeration are kept as they are; ToString gives an empty name
            // for them.
            out.push_back(static_cast<Portivo::ResourceType>(v));
        }
        return true;
    }

    bool ResourceList(const nrbf::RNode& n, std::vector<Portivo::ResourceType>& out, const Path& path) {
        const nrbf::RNode* items = nullptr;
        int32_t size = 0;
        if (!ListParts(n, nrbf_names::RESOURCE_TYPE, nrbf_names::LIBRARY_SIMPLE_NAME, items, size, path)) return false;
        return !items || ResourceArray(*items, size, out, Path{&path, "_items"});
    }

    // Takes the integers straight from the array's values, as primitives need no resolving. The
    // count was checked against the slots in ListParts, so the loop stays inside the array.
    bool IntList(const nrbf::RNode& n, std::vector<int32_t>& out, const Path& path) {
        const nrbf::RNode* items = nullptr;
        int32_t size = 0;
        if (!ListParts(n, nrbf_names::INT32, "mscorlib", items, size, path)) return false;
        if (!items) return true;
        if (items->kind != nrbf::RNode::Kind::Array || items->elementType.binaryType != BinaryType::Primitive ||
            items->elementType.primitive != PrimitiveType::Int32)
            return Fail(Path{&path, "_items"}, "expected an array of 32-bit integers");
        out.reserve(static_cast<size_t>(size));
        for (int32_t i = 0; i < size; ++i) out.push_back(items->values[static_cast<size_t>(i)].AsInt32());
        return true;
    }

    // Both are references, so the graph and the error string have to outlive the decoder.
    const nrbf::RGraph& graph;
    std::string& error;
    // Containers already decoded, by graph node; this is what keeps shared ones shared.
    std::unordered_map<const nrbf::RNode*, std::shared_ptr<SavedDataContainer>> containers;
    // Records already taken by a container, kept only to detect a second owner.
    std::unordered_set<const nrbf::RNode*> records;
};

}  // namespace

// The graph lives inside the builder, so the builder has to stay alive until Write has returned.
std::vector<uint8_t> EncodeGlobalSave(const GlobalSave& save) {
    GraphBuilder b;
    const int root = b.GlobalSaveNode(save);
    return nrbf::Write(b.graph, root);
}

std::vector<uint8_t> EncodeStoreSaveData(const StoreSaveData& data) {
    GraphBuilder b;
    const int root = b.StoreNode(data);
    return nrbf::Write(b.graph, root);
}

// Runs in three steps that each depend on the one before: read the graph, check the root's class,
// copy the fields.
bool DecodeGlobalSave(std::span<const uint8_t> bytes, GlobalSave& out, std::string& error) {
    nrbf::RGraph graph;
    if (!nrbf::Read(bytes, AcceptClass, graph, error)) return false;
    Decoder d(graph, error);
    const nrbf::RNode* root = nullptr;
    // Starts from defaults and not from the old content of out, so a field missing in the file
    // gets its default. It is moved to out only after everything has passed.
    GlobalSave result;
    if (!d.Root(nrbf_names::GLOBAL_SAVE, root) || !d.Save(*root, result)) return false;
    out = std::move(result);
    return true;
}

// Works as DecodeGlobalSave does, with the store record as the only root class it accepts.
bool DecodeStoreSaveData(std::span<const uint8_t> bytes, StoreSaveData& out, std::string& error) {
    nrbf::RGraph graph;
    if (!nrbf::Read(bytes, AcceptClass, graph, error)) return false;
    Decoder d(graph, error);
    const nrbf::RNode* root = nullptr;
    StoreSaveData result;
    if (!d.Root(nrbf_names::STORE_SAVE_DATA, root) || !d.Store(*root, result)) return false;
    out = std::move(result);
    return true;
}

// Tests the same six exact types as GraphBuilder::Record, and the two must stay in step. A record
// for which this returns an empty name is written as null, so its data would not be in the file.
std::string_view NetClassName(const ISaveObject& r) {
    const std::type_info& t = typeid(r);
    if (t == typeid(SimpleIntSave)) return nrbf_names::SIMPLE_INT_SAVE;
    if (t == typeid(BuyingPointSave)) return nrbf_names::BUYING_POINT_SAVE;
    if (t == typeid(UpgradeSavableObject)) return nrbf_names::UPGRADE_SAVABLE_OBJECT;
    if (t == typeid(CurrencySave)) return nrbf_names::CURRENCY_SAVE;
    if (t == typeid(ResourcePileSave)) return nrbf_names::RESOURCE_PILE_SAVE;
    if (t == typeid(TutorialLevelSave)) return nrbf_names::TUTORIAL_LEVEL_SAVE;
    return {};
}

}  // namespace Orvanta
