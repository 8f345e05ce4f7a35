// The object graphs of data/rich_save.json and data/rich_store.json, built in .NET. Keep the
// values in step with those files.
//
// `natural` builds the lists as the game does, one Add at a time (spare capacity, a version
// count); otherwise they are built from a collection, the form our encoder writes.
using System.Collections.Generic;
using Orvanta;
using Orvanta.Portivo;

static class RichGraph
{
    static List<T> MakeList<T>(bool natural, params T[] items)
    {
        if (!natural) return new List<T>(items);
        var list = new List<T>();
        foreach (var item in items) list.Add(item);
        return list;
    }

    static ISaveObject Pile(bool natural, params ResourceType[] items)
    {
        var pile = new ResourcePileSave();
        pile.storedResourcesList = MakeList(natural, items);
        return pile;
    }

    public static GlobalSave Save(bool natural)
    {
        var g = new GlobalSave();
        g.levelId = 3;
        var bp1 = new BuyingPointSave(); bp1.value = 250; bp1.isBought = false;
        var bp2 = new BuyingPointSave(); bp2.value = 0; bp2.isBought = true;
        var money = new Currency.Save(); money.amount = 1500;
        var upgrade = new UpgradeSavableObject(); upgrade.upgradeLevel = 4;
        var tutorial = new LevelTutorial.TutorialLevelSave(); tutorial.isFinished = true; tutorial.progress = 3;
        var min = new SimpleIntSave(); min.value = int.MaxValue;
        var minusOne = new SimpleIntSave(); minusOne.value = -1;
        g.saveObjectsList = MakeList(natural,
            new SavedDataContainer(int.MinValue, min),
            new SavedDataContainer(-123456789, bp1),
            new SavedDataContainer(77, bp2),
            new SavedDataContainer(1099313834, money),
            new SavedDataContainer(-5, upgrade),
            new SavedDataContainer(99, Pile(natural, ResourceType.Fish, ResourceType.Box, ResourceType.Orvanta,
                                            ResourceType.Apple, ResourceType.Fish)),
            new SavedDataContainer(-98, Pile(natural)),
            new SavedDataContainer(97, Pile(natural)),
            new SavedDataContainer(371857150, tutorial),
            new SavedDataContainer(0, minusOne),
            new SavedDataContainer(12, Pile(natural, ResourceType.Tomato)));
        Flush(g);
        return g;
    }

    // What the game does before every write.
    public static void Flush(GlobalSave g)
    {
        g.saveObjects = g.saveObjectsList.ToArray();
        foreach (var c in g.saveObjects) c.saveObject.Flush();
    }

    public static StoreSaveData Store(bool natural)
    {
        var s = new StoreSaveData();
        s.unlockedProductsIds = MakeList(natural, 3, 7, 12, 0);
        s.selectedCharacterSkinId = 7;
        s.selectedEnvironmentSkinId = 12;
        return s;
    }
}
