// The .NET side of the save peer test: reads and writes the game's two files with .NET's own
// BinaryFormatter (no binder: the classes in records.cs carry the file's names).
//
//   mono Portivo.exe read FILE          prints the save as the JSON form of portivo-save dump
//   mono Portivo.exe write FILE         writes the graph of data/rich_save.json, lists built by Add
//   mono Portivo.exe read-store FILE    the same for StoreData.dat
//   mono Portivo.exe write-store FILE
//   mono Portivo.exe write-store-owning FILE HAT,COLOUR ID,ID,...   a player's record: these ids owned
//                                        (added one by one, as the game does), this hat and colour worn
//
// Built by the test with: mcs -out:DIR/Portivo.exe records.cs rich_graph.cs peer.cs (the
// assembly's name is the file's library name, so the program must be called Portivo).
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;
using Orvanta;
using Orvanta.Portivo;

static class Peer
{
    static object ReadFile(string path)
    {
        using (var f = File.OpenRead(path)) return new BinaryFormatter().Deserialize(f);
    }

    static void WriteFile(string path, object graph)
    {
        using (var f = File.Create(path)) new BinaryFormatter().Serialize(f, graph);
    }

    static string Resources(ResourceType[] items)
    {
        var parts = new List<string>();
        foreach (var r in items)
            parts.Add(Enum.IsDefined(typeof(ResourceType), r) ? "\"" + r + "\"" : ((int)r).ToString());
        return "[" + string.Join(", ", parts) + "]";
    }

    static string B(bool v) { return v ? "true" : "false"; }

    static string Record(ISaveObject o, out string cls)
    {
        if (o is BuyingPointSave) { var b = (BuyingPointSave)o; cls = "BuyingPointSave"; return "{\"isBought\": " + B(b.isBought) + ", \"value\": " + b.value + "}"; }
        if (o is SimpleIntSave) { cls = "SimpleIntSave"; return "{\"value\": " + ((SimpleIntSave)o).value + "}"; }
        if (o is UpgradeSavableObject) { cls = "UpgradeSavableObject"; return "{\"upgradeLevel\": " + ((UpgradeSavableObject)o).upgradeLevel + "}"; }
        if (o is Currency.Save) { cls = "Currency.Save"; return "{\"amount\": " + ((Currency.Save)o).amount + "}"; }
        if (o is ResourcePileSave)
        {
            var p = (ResourcePileSave)o; cls = "ResourcePileSave";
            return "{\"storedResources\": " + Resources(p.storedResources) + ", \"storedResourcesList\": " +
                   Resources(p.storedResourcesList.ToArray()) + "}";
        }
        if (o is LevelTutorial.TutorialLevelSave)
        {
            var t = (LevelTutorial.TutorialLevelSave)o; cls = "TutorialLevelSave";
            return "{\"isFinished\": " + B(t.isFinished) + ", \"progress\": " + t.progress + "}";
        }
        throw new Exception("unknown record " + o.GetType());
    }

    static int Read(string path)
    {
        var g = (GlobalSave)ReadFile(path);
        // The array and the list must hold the very same container objects.
        if (g.saveObjects.Length != g.saveObjectsList.Count) { Console.Error.WriteLine("array and list differ in length"); return 3; }
        for (int i = 0; i < g.saveObjects.Length; i++)
            if (!ReferenceEquals(g.saveObjects[i], g.saveObjectsList[i])) { Console.Error.WriteLine("container " + i + " is not shared"); return 3; }
        var sb = new StringBuilder();
        sb.Append("{\"levelId\": ").Append(g.levelId).Append(", \"records\": [");
        for (int i = 0; i < g.saveObjects.Length; i++)
        {
            string cls;
            var fields = Record(g.saveObjects[i].saveObject, out cls);
            if (i > 0) sb.Append(", ");
            sb.Append("{\"hash\": ").Append(g.saveObjects[i].hash).Append(", \"class\": \"").Append(cls)
              .Append("\", \"fields\": ").Append(fields).Append("}");
        }
        sb.Append("]}");
        Console.WriteLine(sb.ToString());
        return 0;
    }

    static int ReadStore(string path)
    {
        var s = (StoreSaveData)ReadFile(path);
        Console.WriteLine("{\"unlockedProductsIds\": [" + string.Join(", ", s.unlockedProductsIds) +
                          "], \"selectedCharacterSkinId\": " + s.selectedCharacterSkinId +
                          ", \"selectedEnvironmentSkinId\": " + s.selectedEnvironmentSkinId + "}");
        return 0;
    }

    static int WriteOwning(string path, string selected, string ids)
    {
        var s = new StoreSaveData();
        foreach (var id in ids.Split(',')) s.unlockedProductsIds.Add(int.Parse(id));
        var worn = selected.Split(',');
        s.selectedCharacterSkinId = int.Parse(worn[0]);
        s.selectedEnvironmentSkinId = int.Parse(worn[1]);
        WriteFile(path, s);
        return 0;
    }

    static int Main(string[] args)
    {
        if (args.Length == 4 && args[0] == "write-store-owning") return WriteOwning(args[1], args[2], args[3]);
        if (args.Length != 2) { Console.Error.WriteLine("usage: Portivo.exe read|write|read-store|write-store FILE"); return 2; }
        switch (args[0])
        {
            case "read": return Read(args[1]);
            case "read-store": return ReadStore(args[1]);
            case "write": WriteFile(args[1], RichGraph.Save(true)); return 0;
            case "write-store": WriteFile(args[1], RichGraph.Store(true)); return 0;
        }
        Console.Error.WriteLine("unknown command " + args[0]);
        return 2;
    }
}
