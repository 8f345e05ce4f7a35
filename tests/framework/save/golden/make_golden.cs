// Writes the golden save files with .NET's BinaryFormatter. Our encoder must write the same
// bytes for the same graphs (tests/framework/save/nrbf_golden_test.cpp).
//
// Regenerate (from the repository root):
//   mkdir -p /tmp/golden && mcs -out:/tmp/golden/Portivo.exe tests/framework/save/dotnet/records.cs \
//       tests/framework/save/dotnet/rich_graph.cs tests/framework/save/golden/make_golden.cs &&
//   (cd tests/framework/save/golden && mono /tmp/golden/Portivo.exe)
// The program must be named Portivo.exe: the file records the assembly's name as the library.
//
// Lists are built from a collection (no spare capacity, version 0), the form our encoder
// writes; the records' values are those of data/rich_save.json and data/rich_store.json.
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using Orvanta;

static class MakeGolden
{
    static void Write(string name, object graph)
    {
        using (var f = File.Create(name)) new BinaryFormatter().Serialize(f, graph);
    }

    static void Main()
    {
        Write("rich_save.bin", RichGraph.Save(false));
        Write("rich_store.bin", RichGraph.Store(false));

        // A fresh container after its first flush: the array and the list share .NET's empty array.
        var empty = new GlobalSave();
        empty.saveObjectsList = new System.Collections.Generic.List<SavedDataContainer>(new SavedDataContainer[0]);
        RichGraph.Flush(empty);
        Write("empty_save.bin", empty);

        // Never flushed: no record array at all.
        var absent = new GlobalSave();
        absent.saveObjectsList = new System.Collections.Generic.List<SavedDataContainer>(new SavedDataContainer[0]);
        Write("absent_array_save.bin", absent);

        var store = new StoreSaveData();
        store.unlockedProductsIds = new System.Collections.Generic.List<int>(new int[0]);
        Write("empty_store.bin", store);
    }
}
