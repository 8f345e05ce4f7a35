#pragma once
// The .NET names the save files record for each class. This table is the one place they live;
// the C# peer and golden programs under tests/framework/save/dotnet declare the same names, so
// .NET's BinaryFormatter reads our files without a binder.
//
//   C++ type                 .NET type (full name)                              library
//   ----------------------   ------------------------------------------------   -------
//   GlobalSave               Orvanta.GlobalSave                                 Portivo
//   SavedDataContainer       Orvanta.SavedDataContainer                         Portivo
//   ISaveObject              Orvanta.ISaveObject (interface)                    Portivo
//   SimpleIntSave            Orvanta.SimpleIntSave                              Portivo
//   BuyingPointSave          Orvanta.BuyingPointSave (: SimpleIntSave)          Portivo
//   CurrencySave             Orvanta.Currency+Save (nested in Currency)         Portivo
//   StoreSaveData            Orvanta.StoreSaveData                              Portivo
//   UpgradeSavableObject     Orvanta.Portivo.UpgradeSavableObject               Portivo
//   ResourcePileSave         Orvanta.Portivo.ResourcePileSave                   Portivo
//   TutorialLevelSave        Orvanta.Portivo.LevelTutorial+TutorialLevelSave    Portivo
//   ResourceType (enum)      Orvanta.Portivo.ResourceType (int32, "value__")    Portivo
//   vector<SavedDataContainer*>  System.Collections.Generic.List`1[[Orvanta.SavedDataContainer, <library>]]
//   vector<ResourceType>         System.Collections.Generic.List`1[[Orvanta.Portivo.ResourceType, <library>]]
//   vector<int32_t>              System.Collections.Generic.List`1[[System.Int32, <mscorlib>]]
//
// The library is "Portivo, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"; the reader
// accepts any version of it (it compares the simple name only), as .NET does by default.
// List`1 is written with the fields .NET gives it: _items (T[]), _size, _version.

#include <string_view>

namespace Orvanta::nrbf_names {

inline constexpr std::string_view LIBRARY = "Portivo, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr std::string_view LIBRARY_SIMPLE_NAME = "Portivo";
inline constexpr std::string_view MSCORLIB =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

inline constexpr std::string_view GLOBAL_SAVE = "Orvanta.GlobalSave";
inline constexpr std::string_view SAVED_DATA_CONTAINER = "Orvanta.SavedDataContainer";
inline constexpr std::string_view SAVE_OBJECT_INTERFACE = "Orvanta.ISaveObject";
inline constexpr std::string_view SIMPLE_INT_SAVE = "Orvanta.SimpleIntSave";
inline constexpr std::string_view BUYING_POINT_SAVE = "Orvanta.BuyingPointSave";
inline constexpr std::string_view CURRENCY_SAVE = "Orvanta.Currency+Save";
inline constexpr std::string_view STORE_SAVE_DATA = "Orvanta.StoreSaveData";
inline constexpr std::string_view UPGRADE_SAVABLE_OBJECT = "Orvanta.Portivo.UpgradeSavableObject";
inline constexpr std::string_view RESOURCE_PILE_SAVE = "Orvanta.Portivo.ResourcePileSave";
inline constexpr std::string_view TUTORIAL_LEVEL_SAVE = "Orvanta.Portivo.LevelTutorial+TutorialLevelSave";
inline constexpr std::string_view RESOURCE_TYPE = "Orvanta.Portivo.ResourceType";
inline constexpr std::string_view ENUM_VALUE_FIELD = "value__";

inline constexpr std::string_view LIST_PREFIX = "System.Collections.Generic.List`1[[";
inline constexpr std::string_view INT32 = "System.Int32";

}  // namespace Orvanta::nrbf_names
