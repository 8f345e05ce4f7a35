// The save records as the game's file declares them, for the .NET peer and golden programs.
// Names must match framework/save/nrbf_names.h exactly: BinaryFormatter needs no binder then.
using System;
using System.Collections.Generic;
using System.Reflection;

[assembly: AssemblyVersion("1.0.0.0")]

namespace Orvanta
{
    public interface ISaveObject
    {
        void Flush();
    }

    [Serializable]
    public class GlobalSave
    {
        public int levelId;
        public SavedDataContainer[] saveObjects;
        public List<SavedDataContainer> saveObjectsList = new List<SavedDataContainer>();
    }

    [Serializable]
    public class SavedDataContainer
    {
        public int hash;
        public ISaveObject saveObject;

        public SavedDataContainer(int hash, ISaveObject saveObject)
        {
            this.hash = hash;
            this.saveObject = saveObject;
        }
    }

    [Serializable]
    public class SimpleIntSave : ISaveObject
    {
        public int value;
        public virtual void Flush() { }
    }

    [Serializable]
    public class BuyingPointSave : SimpleIntSave
    {
        public bool isBought;
    }

    [Serializable]
    public class Currency
    {
        [Serializable]
        public class Save : ISaveObject
        {
            public int amount;
            public void Flush() { }
        }
    }

    [Serializable]
    public class StoreSaveData
    {
        public List<int> unlockedProductsIds = new List<int>();
        public int selectedCharacterSkinId;
        public int selectedEnvironmentSkinId;
    }
}

namespace Orvanta.Portivo
{
    public enum ResourceType
    {
        Box = 0, IceCream = 1, Clock = 2, Kivi = 3, Apple = 4, Banana = 5, Cherry = 6, Fish = 7, GiftBox = 8,
        Grape = 9, Lemon = 10, Orange = 11, Pizza = 12, Pumpkin = 13, Shoe = 14, Tomato = 15, Orvanta = 16
    }

    [Serializable]
    public class UpgradeSavableObject : ISaveObject
    {
        public int upgradeLevel;
        public void Flush() { }
    }

    [Serializable]
    public class ResourcePileSave : ISaveObject
    {
        public ResourceType[] storedResources;
        public List<ResourceType> storedResourcesList = new List<ResourceType>();
        public void Flush() { storedResources = storedResourcesList.ToArray(); }
    }

    public class LevelTutorial
    {
        [Serializable]
        public class TutorialLevelSave : ISaveObject
        {
            public bool isFinished;
            public int progress;
            public void Flush() { }
        }
    }
}
