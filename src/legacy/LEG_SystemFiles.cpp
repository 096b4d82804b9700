/*
 * Turns the records of the previous generation's system files into the current object trees and
 * hooks these conversions into the services that load such files. A stream or file is first read
 * into a complete record tree, its class is checked, and a Convert routine then walks the old
 * collections, adds target items and fills their properties by numeric ident. The record tree is
 * released after the routine, so targets must not keep pointers into it.
 * AddLegacySystemFileConverters has to run before a service can use the hooks. The import filters
 * are the one record set kept in memory, shared by two of the hooks.
 */
#include "legacy/LEG_SystemFiles.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/LegacyHooks.h"
#include "core/StavixMessages.h"
#include "core/TS_IDList.h"
#include "core/TS_StringList.h"
#include "dictionaries/DictionaryServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "graphics/TS_GraphicSign.h"
#include "legacy/LEG_ConvertHelpers.h"
#include "legacy/LEG_RecordsDictionaries.h"
#include "legacy/LEG_RecordsMeasurements.h"
#include "legacy/LEG_RecordsObjectTypes.h"
#include "legacy/LEG_RecordsQueries.h"
#include "legacy/LEG_Stream.h"
#include "legacy/SL3_SClasses.h"
#include "objects/TS_SEPRecords.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_InputMaskRegistration.h"
#include "measurements/TS_Mask.h"
#include "measurements/TS_Plausibilities.h"
#include "measurements/TS_Plausibility.h"
#include "measurements/TS_ShortCut.h"
#include "model/TS_MesPrograms.h"
#include "core/TS_String.h"
#include "measurements/TS_CompList.h"
#include "measurements/TS_CompListGroup.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementInvType.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_DataSeqImportFiltersDefs.h"
#include "measurements/TS_MesValueExtensions.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "queries/TS_SVQ_LayerQuery.h"

namespace stavix {

namespace {

// A zero character gives an empty string. The step through uint8_t prevents sign extension where
// char is signed: 0xE4 becomes U+00E4 and not U+FFE4.
String OneChar(char c) { return c ? String(1, char16_t(uint8_t(c))) : String(); }

// ------------------------------------------------------------------ fields

void ConvertFieldEntries(const TColl* entries, TSClass_FieldDefs& fields) {
  // The converted entries replace what the target held, so a second conversion does not double the
  // fields.
  fields.FreeAll();
  ForEachLegacyItem<TLTO_TblFldEntry>(entries, [&](const TLTO_TblFldEntry& e) {
    auto* f = static_cast<TSClass_FieldDef*>(fields.AddClassToCollection(TSClass_FieldDef::StaticClassInfo()));
    ConvertFieldEntry(e, *f);
  });
}

void ConvertExtField(const TIVO_ExtField& ext, TSClass_FieldDef& field) {
  // Without a field object the definition keeps its initial values, but still gets its parameter
  // id and properties below.
  if (ext.FieldObj) ConvertFieldEntry(*ext.FieldObj, field);
  field.SetParam_ID(uint32_t(ext.Param_ID));
  String properties;
  // Each line is ended by CR LF, the last one too: the lines "a" and "b" become "a\r\nb\r\n".
  for (const String& line : ext.Properties) properties += line + u"\r\n";
  field.SetField_Prp(properties);
}

// ------------------------------------------------------------------ measurement options

void ConvertCalcFormulas(const TColl* legacy, TS_Stavix& formulas) {
  // Formulas are added after those already in the target. Idents 1, 2 and 4 are filled; ident 3
  // stays as the new item has it.
  ForEachLegacyItem<TDTO_CalcFormula>(legacy, [&](const TDTO_CalcFormula& f) {
    TS_Stavix* item = AddLegacyTargetItem(formulas, u"TSClass_CalcFormula");
    PutString(*item, 1, f.CF_Name);
    PutString(*item, 2, f.CF_Formula);
    PutInt32(*item, 4, f.CF_Options);
  });
}

void ConvertPlausibilities(const TColl* legacy, TS_Stavix& rules) {
  ForEachLegacyItem<TDTO_Plausibility>(legacy, [&](const TDTO_Plausibility& p) {
    TS_Stavix* item = AddLegacyTargetItem(rules, u"TSClass_Plausibility");
    PutString(*item, 1, p.PL_Name);
    PutString(*item, 2, p.PL_Expression);
    PutString(*item, 3, p.PL_Message);
    // Bit 3 of the options decides the kind: 8 gives an error, 7 (bit 3 clear) a message. The type
    // has its own setter on the concrete class, hence the cast; an item of another class keeps its
    // type.
    if (auto* rule = dynamic_cast<TSClass_Plausibility*>(item))
      rule->SetPlausiType((p.PL_Options & (1 << 3)) ? TPlausiType::pt_Error : TPlausiType::pt_Message);
  });
}

void ConvertMesPrograms(const TColl* legacy, TS_Stavix& programs) {
  ForEachLegacyItem<TDTO_FieldList>(legacy, [&](const TDTO_FieldList& f) {
    TS_Stavix* item = AddLegacyTargetItem(programs, u"TSClass_MesProgram");
    PutString(*item, 1, f.FD_Name);
    PutStringList(*item, 2, f.FD_Fields);
    PutWord32(*item, 3, uint32_t(f.FD_Options));
    PutBool(*item, 4, f.FD_Standard);
  });
}

// ------------------------------------------------------------------ dictionaries

constexpr int kLanguageCount = 32;

// The mask registration's mask type of the legacy options.
uint8_t MaskTypeOf(int32_t options, bool& primary) {
  // These numbers are written as they stand into property 3 of the registration item, so
  // renumbering them would change the meaning of the converted data.
  enum : uint8_t {
    smaskt_GeneralData = 0,
    smaskt_GeneralDataWellDesign = 1,
    smaskt_GeneralDataLayerData = 2,
    smaskt_GeneralDataDataSequence = 3,
    smaskt_GeneralDataPumpTest = 4,
    smaskt_LayerData = 5,
    smaskt_SubLayerData = 6,
    smaskt_FilterData = 7,
    smaskt_GridData = 8,
    smaskt_GraphicAttributes = 9,
    smaskt_Documents = 10
  };
  // The options hold a kind in the remaining bits and a flag in bit 8, so the flag is masked out
  // before the switch. For example 0x104 is kind 4 with the flag set: well design, and primary.
  const bool bit8 = (options & 0x100) != 0;
  uint8_t type;
  switch (options & ~0x100) {
    case 2: type = smaskt_LayerData; break;
    case 3: type = smaskt_FilterData; break;
    case 4: type = smaskt_GeneralDataWellDesign; break;
    case 5: type = smaskt_GeneralDataLayerData; break;
    case 6: type = smaskt_GridData; break;
    case 7: type = smaskt_GraphicAttributes; break;
    case 8: type = smaskt_Documents; break;
    case 9: type = smaskt_GeneralDataDataSequence; break;
    case 10: type = smaskt_GeneralDataPumpTest; break;
    // Kinds 0 and 1 and the ones above 10 all end up as general data; an unknown number is no
    // error.
    default: type = smaskt_GeneralData; break;
  }
  primary = false;
  if (bit8) {
    // For layer data the flag selects the sub-layer type and is used up by that: 0x102 gives
    // smaskt_SubLayerData with primary false. For the other types it means primary.
    if (type == smaskt_LayerData) type = smaskt_SubLayerData;
    else primary = true;
  }
  return type;
}

// The item of a long-text table whose KurzIdx is the key (binary search over
// the stored order); null when none.
const TWBO_LItem* FindByKurzIdx(const TWBO_LongIdx* table, int16_t key) {
  if (!table) return nullptr;
  // Signed 64-bit bounds let an empty table start with hi = -1, so that the loop is not entered.
  int64_t lo = 0, hi = int64_t(table->Count()) - 1;
  while (lo <= hi) {
    const int64_t mid = (lo + hi) / 2;
    const auto* item = dynamic_cast<const TWBO_LItem*>(table->At(decltype(table->Count())(mid)));
    // A nil item or one of another class has no key to steer by, so the search ends without a
    // result instead of guessing a side.
    if (!item) return nullptr;
    if (item->KurzIdx < key) lo = mid + 1;
    else if (item->KurzIdx > key) hi = mid - 1;
    else return item;
  }
  return nullptr;
}

// Fills one node from its tree entry and then calls itself for the children. A class entry takes
// its name and data from the class table, a code entry takes its name from the code table, both
// through EntryIdx. An index outside the table leaves the node with its type but no text from
// here.
void FillDictionaryNode(const TWBO_DIC& dic, TLegacyTreeIndex<TWBO_TreeEntry>& tree, const TWBO_TreeEntry& entry,
                        TSClass_DictionaryTreeNode& node, int depth) {
  if (entry.EntryType == DicTet_Class) {
    node.SetNodeType(TDictTreeNodeType::dicttn_class);
    const TColl* classes = dic.Dic_TCE ? dic.Dic_TCE->TreeClassEntries.get() : nullptr;
    if (classes && entry.EntryIdx < classes->Count())
      if (const auto* c = dynamic_cast<const TWBO_TreeClassEntry*>(classes->At(entry.EntryIdx))) {
        node.SetNodeName(c->TreeClassName);
        node.SetNodeData(c->TreeClassData);
      }
  } else if (entry.EntryType == DicTet_Code) {
    node.SetNodeType(TDictTreeNodeType::dicttn_code);
    if (dic.CodeTab && entry.EntryIdx < dic.CodeTab->Count())
      if (const auto* c = dynamic_cast<const TWBO_CItem*>(dic.CodeTab->At(entry.EntryIdx))) node.SetNodeName(c->Code_Inp);
  }
  // Limits the recursion for a damaged file. The root has depth 0, and the test comes before the
  // children are looked at, so an entry at the limit raises the error even when it has no
  // children.
  if (depth >= kMaxLegacyTreeDepth) throw EStavixError::CreateRes(1631);
  for (const TWBO_TreeEntry* child : tree.Children(entry.EntryID)) {
    // When Visit returns false the entry is left out together with its whole branch.
    if (!tree.Visit(*child)) continue;
    // The class type and the empty name are provisional: the recursive call sets the real ones. An
    // entry that is neither class nor code keeps them.
    TSClass_DictionaryTreeNode* sub = node.AddChildNode(TDictTreeNodeType::dicttn_class, String());
    FillDictionaryNode(dic, tree, *child, *sub, depth + 1);
  }
}

void SetTypeLists(const TWBO_CodeDIN& din, TSClass_DictionaryCodeTypes& types) {
  types.Types()->SetIDsFromList(din.S3Types);
  types.Transitions()->SetIDsFromList(din.S3Transitions);
  types.Attributes()->SetIDsFromList(din.S3Attributes);
}

// ------------------------------------------------------------------ layer queries

void ConvertSearchDef(const TSVQ_SearchDef* legacy, TS_Stavix* target) {
  // An absent definition leaves the target's texts untouched; it does not clear them.
  if (!legacy || !target) return;
  target->SetPVString(1, legacy->SingleDef);
  target->SetPVString(2, legacy->SingleQuant);
  target->SetPVString(3, legacy->SingleFZ);
}

// Accepts a null owner and an owner without an ID list under the ident; in both cases nothing is
// written. This lets callers pass the result of GetChild or a new item without a test of their
// own.
void SetIDs(TS_Stavix* owner, uint8_t ident, const String& commaSeparated) {
  if (auto* ids = owner ? owner->GetChild<TSClass_IDList>(ident) : nullptr)
    ids->SetSeparatedIDs(commaSeparated, u',', false, true);
}

void SetSign(TS_Stavix& owner, uint8_t ident, const String& signTab, int16_t idx, uint32_t color, uint32_t backColor) {
  if (auto* sign = owner.GetChild<TSClass_GraphicSign>(ident))
    sign->SetVectorSign(signTab, uint16_t(idx), color, backColor);
}

// Serves the classifications, generalisations and profile types of a layer query, whose old
// records share one layout: a number, a name and a comma-separated ID list.
void ConvertOperations(const TSVQ_ObjColl* legacy, TS_Stavix* target) {
  if (!legacy || !target) return;
  ForEachLegacyItem<TSVQ_IDSammlung>(legacy->Objekte, [&](const TSVQ_IDSammlung& o) {
    TS_Stavix* op = AddLegacyTargetItem(*target, u"TSClass_SVQ_Operation");
    op->SetPVWord16(1, o.ObjID);
    op->SetPVString(2, o.ObjName);
    SetIDs(op, 3, o.IDList);
  });
}

// ------------------------------------------------------------------ files

// The record tree of a file of the previous generation (text mode 0).
std::unique_ptr<TSObject> LoadLegacyFile(int identity, const String& fileName) {
  // The scope object must live until the load has returned, because nested records read their
  // texts in the mode it sets.
  TextModeScope mode(0);
  return SL3_SClasses::LoadSObjectFromFile(StreamIdentifier(identity), fileName, 1630);
}

// Hands the record tree that starts at the stream's position to the routine.
template <class Record, class Target>
void ConvertStreamRecord(TStream& s, Target& target, void (*routine)(const Record&, Target&), uint8_t textMode = 0) {
  // Reads the complete record tree before the target is touched, so a stream that fails while
  // being read leaves the target as it was. The reader is destroyed before the routine runs; the
  // tree lives until the routine has returned.
  std::unique_ptr<TSObject> legacy;
  {
    TSReader reader(s, textMode);
    legacy = reader.Get();
  }
  const auto* record = dynamic_cast<const Record*>(legacy.get());
  // Also catches a nil record, for which the cast gives null too.
  if (!record) throw EStavixError::CreateRes(1631);
  routine(*record, target);
}

// The converted lists of COMPLIST.SYS go to the data types of the description:
// each entry's groups replace what the data type had.
void LoadLegacyCompLists(const String& folder, TSClass_MeasurementDescription& description) {
  // The file name is appended directly, so the folder must end with its separator.
  const String file = folder + u"COMPLIST.SYS";
  // The file is optional: without it the data types keep their lists.
  if (!std::filesystem::is_regular_file(ToUtf8(file))) return;
  auto lists = TS_Stavix::CreateRoot<TSClass_CompListCollection>();
  lists->LoadStavixClassFromFile(ToUtf8(file));
  for (int i = 0; i < lists->Count(); ++i) {
    auto* dt = dynamic_cast<TSClass_CompListDatTyp*>(lists->At(i));
    if (!dt || !dt->Groups()) continue;
    // Property 1 holds the data type's descriptor, which ConvertCompListCollection takes from
    // DatTyp. An entry whose data type the description does not know is passed over.
    TSClass_MeasurementDataType* target = description.DATATYPE_ROOT_FindDataType(dt->GetPVString(1));
    if (target && target->CompareLists()) {
      // Clearing first makes the entry a replacement. If two entries name the same data type, the
      // later one remains.
      target->CompareLists()->FreeAll();
      target->CompareLists()->AddCollectionClassItems(*dt->Groups());
    }
  }
}

// Converts the main record and then the two companion files from the same folder. The order
// matters: the options and the comparison lists look up their data types by descriptor, and those
// are created by the first step.
void ConvertLegacyMeasurementDescription(TStream& s, TS_Stavix& target) {
  // A cast to a reference, so a target of another class raises std::bad_cast before anything is
  // read.
  auto& description = dynamic_cast<TSClass_MeasurementDescription&>(target);
  // The Cyrillic data-type list belongs to this load: INVDEF.SYS fills it,
  // DTOPTION.SDO reads by it.
  LegacyLoadScope load;
  load.Context().CreateCyrillicDataTypes();
  ConvertStreamRecord<TIVO_INV, TSClass_MeasurementDescription>(s, description, ConvertMeasurementDescription);
  const String folder = description.LoadFolder;
  // Without a folder there is nowhere to look for the companion files, and the result is the main
  // record alone.
  if (folder.empty()) return;
  // The data-type options are merged when their file exists; a damaged one
  // is the loader's error (1626 or 1630, 1686) and fails the whole load.
  const String options = folder + u"DTOPTION.SDO";
  if (std::filesystem::is_regular_file(ToUtf8(options))) {
    std::unique_ptr<TSObject> tree = LoadLegacyFile(kLegDtOptions, options);
    if (const auto* o = dynamic_cast<const TDTO_DTOptions*>(tree.get())) ConvertDataTypeOptions(*o, description);
  }
  LoadLegacyCompLists(folder, description);
}

// Reads a file into a target read as a generic tree (see the header).
template <class Record>
void LoadGenericTargetFile(TS_Stavix& target, const std::string& fileName, const String& identity, uint8_t legacyBelow,
                           void (*routine)(const Record&, TS_Stavix&)) {
  // Decides by the version in the file's head who reads it. A major version below legacyBelow goes
  // through the old record and the routine; otherwise the target loads the file itself.
  const String name = FromUtf8(fileName);
  bool legacy = false;
  TStavixStream s;
  try {
    if (!std::filesystem::is_regular_file(fileName)) throw EStavixError::CreateResFmt(3692, {name});
    s.LoadFromFile(fileName);
    int16_t oldId = 0;
    TSTMIdf idf = target.GetStmIdf(oldId);
    // A generic tree may have no identity of its own; the caller's is then the one the stream is
    // checked against.
    if (idf.Empty()) idf.STM_ID = identity;
    // With a limit of 2, a file of major version 1 is converted and one of major version 2 is left
    // to the target.
    legacy = s.CheckStream(idf).VHi < legacyBelow;
    if (legacy) ConvertStreamRecord<Record, TS_Stavix>(s, target, routine);
  } catch (const std::exception& e) {
    // Failures of the checks and of the conversion leave with message 1686 and the file name
    // added.
    ReRaiseWithMessage(e, 2, 1686, -1, {name});
  }
  // Stands after the try block, so errors of the target's own load are passed on without the added
  // message.
  if (!legacy) target.LoadStavixClassFromFile(fileName);
}

// Held while the filter set below is exchanged or freed.
std::mutex gFilterLock;
// Null until LoadLegacyImportFilters has succeeded and again after FreeLegacyImportFilters;
// readers must expect null.
std::unique_ptr<TSVO_SEPFltrs> gImportFilters;

}  // namespace

// ------------------------------------------------------------------ routines

void ConvertFieldEntry(const TLTO_TblFldEntry& e, TSClass_FieldDef& f) {
  f.SetField_Name(e.FldName);
  // The one-letter type is stored as a character; a zero becomes an empty type text.
  f.SetField_Type(OneChar(e.FldType));
  f.SetField_Len(e.FldUnits1);
  f.SetField_Dec(e.FldUnits2);
  f.SetField_Cnt(e.FldCnt);
  f.SetField_Opt(uint32_t(e.FldOpt));
  f.SetField_Long(e.FldLong);
  f.SetField_Dic(e.FldDict);
  f.SetField_Grp(e.FldGroup);
  f.SetField_Unit(e.FldUnit);
  f.SetField_FmtText(e.FldFormat);
  f.SetField_Def(e.FldDefault);
  // This call without an argument comes after all the setters, so that it works on a completely
  // filled field.
  f.SetField_Fmt();
}

void ConvertObjectTypeDefinitions(const TLTO_LTP& legacy, TSClass_ObjectTypeDefinitions& definitions) {
  // Descriptors compare without the case of ASCII letters; the sets keep the
  // duplicate test linear in the number of entries.
  TSClass_ObjectTypes& types = *definitions.ObjectTypes();
  // Object types and, further down, table structures are emptied first: the converted schema
  // replaces the old one and is not merged into it.
  types.FreeAll();
  std::unordered_set<String> seenTypes, seenStructures;
  ForEachLegacyItem<TLTO_LocType>(legacy.LTP_LocTypes, [&](const TLTO_LocType& t) {
    // The descriptor is entered in upper case, and insert reports whether it was new. After "Bore"
    // an entry "BORE" is dropped together with its tables and variables.
    if (!seenTypes.insert(UpperCaseAscii(t.Descriptor)).second) return;  // the first one wins
    TSClass_ObjectType* type = types.AddObjectType(t.Descriptor, t.DisplayName, uint32_t(t.LTypeOptions));
    if (TSClass_StringList* tables = type->TableNames()) tables->SetItems(t.LocTables);
    if (TSClass_ObjectTypeVars* vars = type->ObjectTypeVars()) {
      // Leaves the type with the variables of the old record alone, whatever the new type came
      // with.
      vars->FreeAll();
      ForEachLegacyItem<TLTO_LocTypeVar>(t.LocVars, [&](const TLTO_LocTypeVar& v) {
        vars->AddVar(v.Descriptor, v.DisplayName, v.VarOptions, v.VarValue);
      });
    }
  });
  TSClass_TableStructures& structures = *definitions.TableStructures();
  structures.FreeAll();
  ForEachLegacyItem<TLTO_LocStrs>(legacy.LTP_LocTabTy, [&](const TLTO_LocStrs& s) {
    if (!seenStructures.insert(UpperCaseAscii(s.Descriptor)).second) return;
    // The static cast is valid because the item was just created from this very class information;
    // the same pattern recurs in the routines below.
    auto* structure = static_cast<TSClass_TableStructure*>(
        structures.AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    TSClass_TableDescription* d = structure->Description();
    d->SetTab_Desc(s.Descriptor);
    d->SetDisplayNameCLDefault(s.DisplayName);
    d->SetTab_Opt(uint32_t(s.LocStrOptions));
    // The target property has 16 bits, so the upper half of the old number is cut off: 0x00010005
    // becomes 5.
    d->SetTab_Type(uint16_t(uint32_t(s.LocStrTyp) & 0xFFFF));
    d->SetTab_LanguageID(s.LocStrTrc);
    d->SetTab_InvestigationType(s.LocStrInv);
    ConvertFieldEntries(s.LocStrDes.get(), *structure->FieldDefs());
  });
}

// Builds the investigation types and then the data types with their parameter groups and fields.
// Nothing is cleared beforehand: the items are added to what the description already has.
void ConvertMeasurementDescription(const TIVO_INV& legacy, TSClass_MeasurementDescription& description) {
  TSClass_MeasurementInvTypes* invTypes = description.GetInvTypes();
  ForEachLegacyItem<TIVO_INVTYP>(legacy.INV_InvTypes, [&](const TIVO_INVTYP& t) {
    auto* it = static_cast<TSClass_MeasurementInvType*>(
        invTypes->AddClassToCollection(TSClass_MeasurementInvType::StaticClassInfo()));
    it->SetDescriptor(t.IV_Desc);
    it->SetDisplayNameCLDefault(t.IV_Name);
    it->SetOptions(uint32_t(t.IV_Options));
    // The data types are linked by descriptor text, so the investigation types can be converted
    // before the data types exist.
    for (const String& d : t.DatTypes) it->DataTypes()->AddString(d);
  });
  TSClass_MeasurementDataTypes* dataTypes = description.GetDataTypes();
  ForEachLegacyItem<TIVO_DATTYP>(legacy.INV_DatTypes, [&](const TIVO_DATTYP& t) {
    TSClass_MeasurementDataType* dt = dataTypes->AddDataType();
    dt->SetDescriptor(t.IV_Desc);
    dt->SetDisplayNameCLDefault(t.IV_Name);
    dt->SetOptions(uint32_t(t.IV_Options));
    ForEachLegacyItem<TIVO_STFGRP>(t.STF_GRPS, [&](const TIVO_STFGRP& g) {
      TSClass_MeasurementParameterGroup* group = dt->MeasurementParameterGroups()->AddGroup();
      group->SetDescriptor(g.IV_Desc);
      group->SetDisplayNameCLDefault(g.IV_Name);
      group->SetMeasurementGroupOptions(uint32_t(g.IV_Options));
      ForEachLegacyItem<TIVO_ExtField>(g.STF_Fields, [&](const TIVO_ExtField& ext) {
        auto* field = static_cast<TSClass_FieldDef*>(
            group->ParamDefs()->AddClassToCollection(TSClass_FieldDef::StaticClassInfo()));
        ConvertExtField(ext, *field);
      });
    });
    // The shortcut is optional in the old record; without it the data type keeps its initial one.
    if (t.ShortCut && dt->ShortCut()) {
      TS_Stavix& sc = *dt->ShortCut();
      PutBool(sc, 1, t.ShortCut->Shift);
      PutBool(sc, 2, t.ShortCut->Ctrl);
      PutBool(sc, 3, t.ShortCut->Alt);
      PutString(sc, 4, t.ShortCut->Letter);
    }
  });
}

// Adds formulas, plausibility rules and measurement programs to data types that already exist, so
// it must follow ConvertMeasurementDescription. An empty or missing list of option sets changes
// nothing.
void ConvertDataTypeOptions(const TDTO_DTOptions& legacy, TSClass_MeasurementDescription& description) {
  if (!legacy.SetsOfOptions || legacy.SetsOfOptions->Count() == 0) return;
  // Just the first set is used; further sets in the file are ignored.
  const auto* first = dynamic_cast<const TDTO_SetOfOptions*>(legacy.SetsOfOptions->At(0));
  if (!first) return;
  ForEachLegacyItem<TDTO_DatType>(first->SO_DTOptions, [&](const TDTO_DatType& o) {
    // The descriptor is the link between both files. Options for an unknown data type are dropped
    // without an error.
    TSClass_MeasurementDataType* dt = description.DATATYPE_ROOT_FindDataType(o.IV_Desc);
    if (!dt) return;
    if (dt->CalcFormulas()) ConvertCalcFormulas(o.Formeln.get(), *dt->CalcFormulas());
    if (dt->Plausibilities()) ConvertPlausibilities(o.Plausibs.get(), *dt->Plausibilities());
    if (dt->MesPrograms()) ConvertMesPrograms(o.Fields.get(), *dt->MesPrograms());
  });
}

// Walks four nested levels: data type, group, list and list entry. Each target item is created
// inside its parent before its own children are converted, so the order of the file is kept at
// every level.
void ConvertCompListCollection(const TBWO_CompListObj& legacy, TSClass_CompListCollection& collection) {
  ForEachLegacyItem<TBWO_DatTypListen>(legacy.CompObj, [&](const TBWO_DatTypListen& d) {
    auto* dt = static_cast<TSClass_CompListDatTyp*>(
        collection.AddClassToCollection(TSClass_CompListDatTyp::StaticClassInfo()));
    dt->SetPVString(1, d.DatTyp);
    dt->SetPVWord32(3, uint32_t(d.Options));
    ForEachLegacyItem<TBWO_CompListGroup>(d.Listen, [&](const TBWO_CompListGroup& g) {
      auto* group = static_cast<TSClass_CompListGroup*>(
          dt->Groups()->AddClassToCollection(TSClass_CompListGroup::StaticClassInfo()));
      group->SetGroupName(g.GroupName);
      group->SetShort(g.Short);
      PutWord32(*group, 5, uint32_t(g.Options));
      if (group->Formeln_Unused()) group->Formeln_Unused()->SetItems(g.Formeln);
      ForEachLegacyItem<TBWO_CompList>(g.Group, [&](const TBWO_CompList& l) {
        auto* list = static_cast<TSClass_CompList*>(
            group->CompLists()->AddClassToCollection(TSClass_CompList::StaticClassInfo()));
        list->SetListName(l.ListName);
        list->SetShort(l.Short);
        list->SetStand(l.Stand);
        ForEachLegacyItem<TBWO_CompListEntry>(l.CompListEntry, [&](const TBWO_CompListEntry& e) {
          auto* field = static_cast<TSClass_CompListField*>(
              list->CompListFields()->AddClassToCollection(TSClass_CompListField::StaticClassInfo()));
          // An entry without a field record still carries its value, factors, options and formula
          // into the new item.
          if (e.Field && field->Field()) ConvertFieldEntry(*e.Field, *field->Field());
          field->SetValue(e.Value);
          if (field->Faktoren_Unused()) field->Faktoren_Unused()->AddItems(e.Faktoren);
          field->SetOptions(e.Options);
          field->SetFormula_Unused(e.Formula);
        });
      });
    });
  });
}

// Flattens the methods, which the old file groups by data type, into one list with unique ids. A
// method listed under several data types is taken from its first occurrence.
void ConvertMesValueMethods(const TIVO_Methoden& legacy, TS_Stavix& extensions) {
  // The methods go to the "Methods" child of the extensions.
  TS_Stavix* methods = LegacyTargetChild(extensions, 1, u"TSClass_MesValueMethods");
  // Starts with the ids that the target already holds (property 1), so converting the same file
  // twice adds nothing the second time.
  std::unordered_set<int32_t> known;
  for (int i = 0; i < methods->Count(); ++i)
    if (auto* m = dynamic_cast<TS_Stavix*>(methods->At(i))) known.insert(m->GetPVInt32(1));
  // The test also records the id: for a new id 7 the first call returns false and the second
  // returns true. It must therefore be called once per method.
  auto exists = [&](int32_t id) { return !known.insert(id).second; };
  ForEachLegacyItem<TIVO_DatTypMethoden>(legacy.Methoden, [&](const TIVO_DatTypMethoden& d) {
    ForEachLegacyItem<TIVO_Methode>(d.DTMethoden, [&](const TIVO_Methode& m) {
      if (exists(m.MethodId)) return;
      TS_Stavix* item = AddLegacyTargetItem(*methods, u"TSClass_MesValueMethod");
      PutInt32(*item, 1, m.MethodId);
      PutString(*item, 2, m.Name);
      PutString(*item, 3, m.DIN);
      PutString(*item, 4, m.EU_Norm);
      PutString(*item, 5, m.ISO_Norm);
      PutString(*item, 6, m.Comment);
    });
  });
}

void ConvertDictionaryRegistration(const TWBO_DicReg& legacy, TSClass_DictionaryRegistration& registration) {
  // Registered dictionaries are added after the present items; duplicates are not looked for.
  TS_Stavix& items = *registration.RegistrationItems();
  ForEachLegacyItem<TWBO_DicType>(legacy.WBO_DicTypes, [&](const TWBO_DicType& t) {
    TS_Stavix* item = AddLegacyTargetItem(items, u"TSClass_DictionaryRegistrationItem");
    item->SetPVString(1, t.Descriptor);
    item->SetPVString(2, t.DisplayName);
    item->SetPVWord32(3, uint32_t(t.DicOptions));
    item->SetPVWord16(4, t.Dic_DefLng);
    item->SetPVString(5, t.Dic_Char);
    item->SetPVBoolean(6, t.Dic_ExtWB);
    item->SetPVString(7, t.Dic_ExtTab);
    item->SetPVString(8, t.Dic_ExtTabCode);
    item->SetPVString(9, t.Dic_ExtTabLong);
    item->SetPVString(10, t.Dic_ExtTabNorm);
  });
}

// Unpacks the language-dependent part of an old sign definition. Opt1 and Opt2 are bit fields,
// turned into unsigned words first so that the shifts bring in no sign bits.
// ConvertCodeDefToSignDef packs the same layout, so both must change together.
void ConvertSignDefToCodeDef(const TWBO_SignDef& sign, TSClass_DictionaryCodeDef& codeDef) {
  codeDef.SetNorm(sign.DinKurz);
  const uint32_t opt1 = uint32_t(sign.Opt1), opt2 = uint32_t(sign.Opt2);
  if (TSClass_DictionaryCodeSign* s = codeDef.Sign()) {
    const uint8_t low = uint8_t(opt1 & 0xFF);
    // The low byte serves two purposes: 0 to 15 is the intensity, 16 to 30 a symbol log group,
    // which ConvertSignDefToCode evaluates. A 7 is stored as 7, a 20 gives intensity 0 here.
    s->SetPVByte(1, low <= 15 ? low : 0);
    s->SetPVWord16(2, uint16_t(sign.SignNr1));
    s->SetPVWord16(3, uint16_t(sign.SignNr2));
    s->SetPVWord32(4, sign.SignC);
    s->SetPVWord32(5, sign.BackC);
    s->SetPVByte(6, sign.RelWide);
    s->SetPVString(7, sign.RelFormel);
  }
  if (TSClass_DictionaryCodeGraphic* g = codeDef.Graphic()) {
    // For opt2 = 0x051A0203 the properties 1 to 5 become 3, 5, 2, 2 and 3: byte 0, byte 3, byte 1,
    // then bits 16-18 and bits 19-21 of the third byte 0x1A.
    g->SetPVWord16(1, uint16_t(opt2 & 0xFF));
    g->SetPVWord16(2, uint16_t((opt2 >> 24) & 0xFF));
    g->SetPVByte(3, uint8_t((opt2 >> 8) & 0xFF));
    g->SetPVByte(4, uint8_t((opt2 >> 16) & 0x7));
    g->SetPVByte(5, uint8_t((opt2 >> 19) & 0x7));
  }
  if (TSClass_DictionaryCodeGrammar* gr = codeDef.Grammar()) {
    gr->SetPVBoolean(1, (opt1 >> 20) & 1);
    const uint32_t gender = (opt1 >> 16) & 0xF;
    // The field has four bits but just 1 to 4 are known values; 0 and 5 to 15 are stored as
    // unknown.
    gr->SetPVByte(2, gender >= 1 && gender <= 4 ? uint8_t(gender) : uint8_t(TCWB_GrammatikType::gcgrat_unknown));
  }
}

// Takes over the settings that belong to the code as a whole and exist once, whatever the
// language. ConvertDictionary calls it for the sign definition of the default language; other
// languages go straight to ConvertSignDefToCodeDef.
void ConvertSignDefToCode(const TWBO_SignDef& sign, TSClass_DictionaryCode& code) {
  const uint32_t opt1 = uint32_t(sign.Opt1);
  code.SetCodeGroupOptions(uint32_t(sign.Opt3));
  code.SetSyntaxOptionMeasurementPoint((opt1 >> 8) & 1);
  code.SetSyntaxOptionWellDesignPoint((opt1 >> 9) & 1);
  code.SetTranslateOptionUseCommaSeparator((opt1 >> 10) & 1);
  code.SetTranslateOptionTopDepthOnly((opt1 >> 11) & 1);
  if (TSClass_DictionaryCodeDef* d = code.CodeDefs()->DefaultCodeDef()) ConvertSignDefToCodeDef(sign, *d);
  const uint8_t low = uint8_t(opt1 & 0xFF);
  // The range 16 to 30 is shifted down to the groups 1 to 15: a stored 20 means group 5. Lower
  // values are an intensity and leave the group unset.
  if (low >= 16 && low <= 30) code.SetSymbolLogGroup(uint8_t(low - 15));
}

// The reverse of the two routines above: packs one language's definition back into the old bit
// fields. Parts that the definition lacks leave their bits at zero. The code-wide options are
// added just for the default definition, because the way back reads them from there.
std::unique_ptr<TWBO_SignDef> ConvertCodeDefToSignDef(const TSClass_DictionaryCode& code,
                                                     const TSClass_DictionaryCodeDef& codeDef, bool isDefault) {
  auto sign = std::make_unique<TWBO_SignDef>();
  // The old record has one byte for the language, so the id must fit into 8 bits to survive.
  sign->TrcDrv = uint8_t(codeDef.LanguageID());
  sign->DinKurz = codeDef.Norm();
  uint32_t opt1 = 0, opt2 = 0, opt3 = 0;
  // Replaces one byte (0-3) of a word and keeps the other three.
  auto setByte = [](uint32_t& word, int byte, uint32_t value) {
    // Clears the byte and then sets it: for word 0x11223344, byte 1 and value 0xAB the result is
    // 0x1122AB44. A larger value is cut to its low 8 bits and cannot spill into the neighbours.
    word = (word & ~(0xFFu << (8 * byte))) | ((value & 0xFF) << (8 * byte));
  };
  if (const TSClass_DictionaryCodeSign* s = codeDef.Sign()) {
    sign->SignNr1 = int16_t(s->Sign1());
    sign->SignNr2 = int16_t(s->Sign2());
    sign->SignC = s->SignColor();
    sign->BackC = s->BackColor();
    sign->RelWide = s->BarWide();
    sign->RelFormel = s->PercentFormula();
    // An intensity of 16 or more would be read back as a symbol log group, so it is left out and
    // the byte stays 0.
    if (s->Intensity() < 16) setByte(opt1, 0, s->Intensity());
  }
  // These two fields have no source in the code definition and are written as zero.
  sign->LineC = 0;
  sign->RelStart = 0;
  if (const TSClass_DictionaryCodeGrammar* g = codeDef.Grammar()) {
    // Three bits are written, which is enough for the values 1 to 4; bit 19 stays 0, so the
    // four-bit read on the way back gets the same number.
    opt1 = (opt1 & ~(0x7u << 16)) | ((uint32_t(g->GrammarType()) & 0x7) << 16);
    if (g->UseGrammar()) opt1 |= 1u << 20;
  }
  if (const TSClass_DictionaryCodeGraphic* g = codeDef.Graphic()) {
    // The property has 16 bits but its place in the word has 8: 0x0105 is stored as 5.
    setByte(opt2, 0, g->GetPVWord16(1));
    setByte(opt2, 1, g->GetPVByte(3));
    opt2 = (opt2 & ~(0x7u << 16)) | ((uint32_t(g->GetPVByte(4)) & 0x7) << 16);
    opt2 = (opt2 & ~(0x7u << 19)) | ((uint32_t(g->GetPVByte(5)) & 0x7) << 19);
    setByte(opt2, 3, g->GetPVWord16(2));
  }
  if (isDefault) {
    opt3 = code.CodeGroupOptions();
    auto setBit = [&](int bit, bool on) { opt1 = on ? (opt1 | (1u << bit)) : (opt1 & ~(1u << bit)); };
    setBit(8, code.SyntaxOptionMeasurementPoint());
    setBit(9, code.SyntaxOptionWellDesignPoint());
    setBit(10, code.TranslateOptionUseCommaSeparator());
    setBit(11, code.TranslateOptionTopDepthOnly());
    // The group shares its byte with the intensity and, coming later, replaces it: group 5 is
    // written as 20, and the intensity set above is lost for this code.
    if (code.SymbolLogGroup() != 0) setByte(opt1, 0, uint32_t(code.SymbolLogGroup()) + 15);
  }
  sign->Opt1 = int32_t(opt1);
  sign->Opt2 = int32_t(opt2);
  sign->Opt3 = int32_t(opt3);
  return sign;
}

// Rebuilds a whole dictionary: description, codes with their texts and signs, parameters, type
// parameters and the code tree. The old content is reset first. The default language of the record
// runs through all steps, since its data go to the default definitions. The lookup data are
// prepared at the very end, once codes and parameters are complete.
void ConvertDictionary(const TWBO_DIC& legacy, TSClass_Dictionary& dictionary) {
  dictionary.ResetProperties();
  const uint16_t L = uint16_t(legacy.Dic_DefTrc);
  TSClass_DictionaryDescription* description = dictionary.GetDescription();
  description->SetDescriptor(legacy.Descriptor);
  description->SetDisplayName(legacy.DisplayName);
  description->SetOptions(uint32_t(legacy.DicOptions));
  description->SetLanguageID(L);
  description->SetDelimiters(legacy.Dic_Char);
  description->PrepareDelimiters();

  TSClass_DictionaryCodes* codes = dictionary.GetCodes();
  int index = 0;
  ForEachLegacyItem<TWBO_CItem>(legacy.CodeTab, [&](const TWBO_CItem& item) {
    // The running number of the code is its key in the language tables, so it has to advance for
    // each code, in stored order.
    const int i = index++;
    TSClass_DictionaryCode* code = codes->AddCode(item.Code_Inp);
    code->SetCodeDB(item.Code_Db);
    code->SetObjectCodeOpt(uint32_t(item.Code_Opt));
    // Comes before the default text and the sign data are written to the code's definitions.
    code->CodeDefs()->CheckDefaultItem();
    if (legacy.LongTab) {
      // An index outside the text table means a damaged file and stops the conversion; the check
      // must stand before At, which would raise a different error.
      if (item.LongIdx < 0 || item.LongIdx >= int(legacy.LongTab->Count()))
        throw EStavixError::CreateRes(1631);
      const auto* l = dynamic_cast<const TWBO_LItem*>(legacy.LongTab->At(item.LongIdx));
      if (l) code->SetDefaultLong(l->Code_Txt);
    }
    for (int language = 1; language <= kLanguageCount; ++language) {
      // The text of the default language was already taken from LongTab.
      if (language == L) continue;
      // Languages count from 1 and the tables from 0: language 3 is found in LngTabs[2].
      const TWBO_LItem* l = FindByKurzIdx(legacy.LngTabs[language - 1].get(), int16_t(i));
      // A definition for a language is requested only when there is a text, so that empty texts
      // create no empty definitions.
      if (l && !l->Code_Txt.empty()) code->CodeDefs()->LanguageCodeDefNeeded(uint16_t(language))->SetLong(l->Code_Txt);
    }
    // Sign data of the code.
    if (const TWBO_CodeDIN* din = legacy.CODE_GetSignDefs(item.Code_Inp)) {
      // The sign definition of the default language also supplies the options of the code itself.
      if (const TWBO_SignDef* own = din->ReturnSignDef(uint8_t(L))) ConvertSignDefToCode(*own, *code);
      if (code->CodeTypes()) SetTypeLists(*din, *code->CodeTypes());
      ForEachLegacyItem<TWBO_SignDef>(din->SignDefs, [&](const TWBO_SignDef& s) {
        // Already converted above; without this test it would be written a second time as a
        // definition of its own language.
        if (s.TrcDrv == L) return;
        ConvertSignDefToCodeDef(s, *code->CodeDefs()->LanguageCodeDefNeeded(s.TrcDrv));
      });
    }
  });

  // Parameters: the texts of Dic_Params, then the norms of Din_Params.
  TSClass_DictionaryParams* params = dictionary.GetParams();
  std::unordered_map<String, TSClass_DictionaryParam*> byName;  // names without the case of ASCII letters
  auto addParams = [&](const TColl* list, bool norm) {
    ForEachLegacyItem<TWBO_DicPar>(list, [&](const TWBO_DicPar& p) {
      // Type parameters sit in the same list, but have their own collection and are converted
      // further below.
      if (p.IsTYP()) return;
      // A reference into the map: for a new name it is null, and the assignment below stores the
      // created parameter for later entries.
      TSClass_DictionaryParam*& param = byName[UpperCaseAscii(p.ParamName)];
      if (!param) {
        param = static_cast<TSClass_DictionaryParam*>(
            params->AddClassToCollection(TSClass_DictionaryParam::StaticClassInfo()));
        param->SetParamName(p.ParamName);
      }
      // A language of 0 in the record stands for the dictionary's default language.
      const uint16_t language = p.ParamTrc ? p.ParamTrc : description->LanguageID();
      TSClass_DictionaryParamDef* def = param->ParamDefs()->LanguageParamDefNeeded(language);
      // Text and norm of one parameter meet in the same definition, because both passes share the
      // map: "Color" from the first list and "COLOR" from the second give one parameter.
      if (norm) def->SetNorm(p.ParamTxt);
      else def->SetContent(p.ParamTxt);
    });
  };
  // The texts go first, so the spelling of a name that occurs in both lists is the one from
  // Dic_Params.
  addParams(legacy.Dic_Params.get(), false);
  addParams(legacy.Din_Params.get(), true);

  // Type parameters.
  TSClass_DictionaryTypeParams* typeParams = dictionary.GetTypeParams();
  std::unordered_set<uint32_t> typeIds;
  ForEachLegacyItem<TWBO_DicPar>(legacy.Dic_Params, [&](const TWBO_DicPar& p) {
    if (!p.IsTYP()) return;
    const int32_t number = p.GetTypeNumber();
    // The type number must be unique among the type parameters; of several entries with one number
    // the first is kept.
    if (!typeIds.insert(uint32_t(number)).second) return;
    auto* t = static_cast<TSClass_DictionaryTypeParam*>(
        typeParams->AddClassToCollection(TSClass_DictionaryTypeParam::StaticClassInfo()));
    t->SetPVWord32(1, uint32_t(number));
    t->SetPVString(2, p.ParamTxt);
    t->SetPVWord32(3, uint32_t(legacy.GetNormTypeOfType(IntToStr(number))));
    // The type lists are attached to a system variable with the parameter's name, not to the
    // parameter record; when it is missing or has no sign data the lists stay empty.
    if (const TWBO_DicPar* sys = legacy.FindSysVar(1, p.ParamName, uint8_t(L)); sys && sys->ParamDIN && t->TypeTypes())
      SetTypeLists(*sys->ParamDIN, *t->TypeTypes());
  });

  // The code tree.
  TLegacyTreeIndex<TWBO_TreeEntry> tree(legacy.Dic_Tree ? legacy.Dic_Tree->TreeEntries.get() : nullptr);
  // The tree hangs below the entry with the ID 1. Without that entry the dictionary gets no nodes
  // from here, which is not an error.
  if (const TWBO_TreeEntry* root = tree.ByID(1)) {
    // The root is announced to the index before the descent, just as FillDictionaryNode does with
    // each child before it goes down.
    tree.Visit(*root);
    if (TSClass_DictionaryTreeNode* node = dictionary.GetDictionaryTree()->RootNode())
      FillDictionaryNode(legacy, tree, *root, *node, 0);
  }

  // These calls derive data from the finished parameters and codes, so anything that adds to
  // either belongs above them.
  dictionary.PARAMS_PrepareAllowedNumbers();
  if (description->UseExtIntCodes()) codes->PrepareExtIntCodes();
  codes->PrepareRuntimes();
}

// Converts the registered masks and then the lists that name them. The generic property setters
// are used, so the target can be the typed registration or a tree read without its class.
void ConvertInputMaskRegistration(const TLTO_MaskReg& legacy, TS_Stavix& registration) {
  TS_Stavix* items = LegacyTargetChild(registration, 1, u"TSClass_InputMaskRegistrationItems");
  ForEachLegacyItem<TLTO_GenericDes>(legacy.LTP_MaskTypes, [&](const TLTO_GenericDes& g) {
    TS_Stavix* item = AddLegacyTargetItem(*items, u"TSClass_InputMaskRegistrationItem");
    bool primary = false;
    // One old options number supplies two properties: 0x107, for example, gives the graphic
    // attributes type with primary set.
    const uint8_t type = MaskTypeOf(g.LT_Options, primary);
    PutString(*item, 1, g.Descriptor);
    PutString(*item, 2, g.DisplayName);
    PutByte(*item, 3, type);
    PutBool(*item, 4, primary);
  });
  TS_Stavix* lists = LegacyTargetChild(registration, 2, u"TSClass_InputMaskLists");
  ForEachLegacyItem<TLTO_MaskList>(legacy.LTP_MaskList, [&](const TLTO_MaskList& m) {
    TS_Stavix* list = AddLegacyTargetItem(*lists, u"TSClass_InputMaskList");
    PutString(*list, 1, m.Gen_Desc);
    PutStringList(*list, 2, m.Masken);
  });
}

// Converts a mask with its pages and items, each text going into a localised string list under one
// language. The descriptor has to be written first, because the language is derived from it.
void ConvertMask(const TMasken& legacy, TS_Stavix& mask) {
  PutString(mask, 1, legacy.Descriptor);
  // The texts go in the mask's own resource language, which its descriptor
  // selects through the mask registration and the table sets.
  const TResourceLanguage language = mask.ResourceLanguage();
  auto addText = [&](TS_Stavix& owner, uint8_t ident, const String& text) {
    if (auto* s = dynamic_cast<TSClass_LocalizeStrings*>(LegacyTargetChild(owner, ident, u"TSClass_LocalizeStrings")))
      s->AddString(language, text);
  };
  PutString(mask, 2, legacy.DisplayName);
  // The old size is cut to the 16 bits of the target property.
  PutInt16(mask, 4, int16_t(legacy.Width));
  PutInt16(mask, 5, int16_t(legacy.Height));
  addText(mask, 3, legacy.Caption);
  TS_Stavix* pages = LegacyTargetChild(mask, 6, u"TSClass_MaskPages");
  ForEachLegacyItem<TMaske>(legacy.MaskPages, [&](const TMaske& page) {
    TS_Stavix* p = AddLegacyTargetItem(*pages, u"TSClass_MaskPage");
    addText(*p, 1, page.Name);
    TS_Stavix* items = LegacyTargetChild(*p, 2, u"TSClass_MaskItems");
    ForEachLegacyItem<TMEntry>(page.MaskItems, [&](const TMEntry& e) {
      const char16_t* cls = nullptr;
      // The item's class must be known before it can be created, so the kind is examined twice:
      // here for the class, below for the properties.
      switch (e.Params.EType) {
        case MEStatic:
        case MEVarText: cls = u"TSClass_MaskItem_Label"; break;
        case MEFrame: cls = u"TSClass_MaskItem_Bevel"; break;
        case MEEdit: cls = u"TSClass_MaskItem_Edit"; break;
        case MERadio: cls = u"TSClass_MaskItem_Radio"; break;
        case MEButton: cls = u"TSClass_MaskItem_Button"; break;
        // Returns from the lambda, so just this one entry is left out and the page goes on with
        // the next.
        default: return;  // METext and unknown kinds are skipped
      }
      TS_Stavix* item = AddLegacyTargetItem(*items, cls);
      TS_Stavix* position = LegacyTargetChild(*item, 1, u"TSClass_MaskItem_Position");
      PutInt16(*position, 1, e.Left);
      PutInt16(*position, 2, e.Top);
      PutInt16(*position, 3, e.Width);
      PutInt16(*position, 4, e.Height);
      // The idents depend on the class: 3 is the font of a label, but the border of a radio item
      // and of a button.
      switch (e.Params.EType) {
        case MEStatic:
        case MEVarText: {
          addText(*item, 2, e.Params.EText);
          TS_Stavix* font = LegacyTargetChild(*item, 3, u"TSClass_Font");
          PutWord32(*font, 7, e.Color);
          // The alignment numbers differ between the generations: 0 stays 0, 1 becomes 6 and the
          // others become 2.
          PutByte(*font, 9, e.Align == 0 ? 0 : e.Align == 1 ? 6 : 2);
          PutByte(*item, 4, e.Border);
          // Fixed and variable texts share the label class; this flag alone keeps them apart.
          PutBool(*item, 5, e.Params.EType == MEVarText);
          break;
        }
        case MEEdit: {
          PutString(*item, 2, e.Params.DataFld);
          PutBool(*item, 3, e.Params.Pflicht);
          // The meaning is reversed: the old record says disabled, the new property says enabled.
          PutBool(*item, 4, !e.Params.Disabled);
          PutBool(*item, 5, e.Params.AsMemo);
          PutBool(*item, 6, e.Params.JoinFields);
          // A value above 2 has no counterpart and leaves the property at what the new item has.
          if (e.Params.CharCase <= 2) PutByte(*item, 7, e.Params.CharCase);  // miechc_Normal, _Lowercase, _Uppercase
          PutByte(*item, 8, e.Params.VType);
          addText(*item, 14, e.Params.ShortHlp);
          addText(*item, 15, e.Params.LongHlp);
          // An edit item has at most one validator, and its class decides which of the children 9
          // to 13 is filled. With no validator, or one of another class, none of them is touched.
          const TSObject* v = e.Params.VObj.get();
          if (const auto* r = dynamic_cast<const TVAL_RangeValid*>(v)) {
            TS_Stavix* t = LegacyTargetChild(*item, 9, u"TSClass_MaskItem_EditValidRange");
            PutInt32(*t, 1, r->Min);
            PutInt32(*t, 2, r->Max);
          } else if (const auto* f = dynamic_cast<const TVAL_RealValid*>(v)) {
            TS_Stavix* t = LegacyTargetChild(*item, 10, u"TSClass_MaskItem_EditValidFloat");
            PutByte(*t, 1, f->VorMin);
            PutByte(*t, 2, f->VorMax);
            PutByte(*t, 3, f->NachMin);
            PutByte(*t, 4, f->NachMax);
            PutBool(*t, 5, f->Signed);
          } else if (const auto* pic = dynamic_cast<const TVAL_PictureValid*>(v)) {
            PutString(*LegacyTargetChild(*item, 11, u"TSClass_MaskItem_EditValidFormat"), 1, pic->Picture);
          } else if (const auto* l = dynamic_cast<const TVAL_LookUpValid*>(v)) {
            PutStringList(*LegacyTargetChild(*item, 12, u"TSClass_MaskItem_EditValidLookup"), 1, l->LookUpStr);
          } else if (const auto* d = dynamic_cast<const TVAL_DictValid*>(v)) {
            PutByte(*LegacyTargetChild(*item, 13, u"TSClass_MaskItem_EditValidDictionary"), 1,
                    uint8_t(d->GetDictionaryInputType()));
          }
          break;
        }
        case MERadio:
          addText(*item, 2, e.Params.EText);
          PutByte(*item, 3, e.Border);
          // For a radio item the alignment is reduced to a yes or no: 1 gives true, other values
          // give false.
          PutBool(*item, 4, e.Align == 1);
          break;
        case MEButton:
          addText(*item, 2, e.Params.EText);
          PutByte(*item, 3, e.Border);
          break;
        default: break;
      }
    });
  });
}

void ConvertDataSeqImportFilters(const TSVO_SONFltrs& legacy, TS_Stavix& filters) {
  // The converted filters fill the "Filters" collection by ident.
  TS_Stavix* list = LegacyTargetChild(filters, 1, u"TSClass_DataSeqImportFilters");
  // The record is itself the collection, so its own address is passed and not a member.
  ForEachLegacyItem<TSVO_SONFltr>(&legacy, [&](const TSVO_SONFltr& f) {
    TS_Stavix* item = AddLegacyTargetItem(*list, u"TSClass_DataSeqImportFilter");
    PutString(*item, 1, f.Descriptor);
    PutString(*item, 2, f.DisplayName);
    PutWord32(*item, 3, uint32_t(f.Options));
    PutBool(*item, 4, f.IsUniPlot);
    PutInt16(*item, 5, f.DepthNumb);
    PutInt16(*item, 6, f.ColOffset);
    PutString(*item, 7, OneChar(f.DecChar));
    PutInt16(*item, 8, f.DefRedukF);
    TS_Stavix* series = LegacyTargetChild(*item, 9, u"TSClass_DataSeqImportSeries");
    // Removes series that a new filter may already have, so that their number is the one from the
    // record.
    series->FreeAll();
    // Limits the loop to 16 columns: a stored 20 reads the entries 0 to 15, a stored 3 the entries
    // 0 to 2.
    const int n = std::min<int>(f.ColNumb, 16);
    for (int i = 0; i < n; ++i) {
      TS_Stavix* s = AddLegacyTargetItem(*series, u"TSClass_DataSeqImportSerie");
      PutString(*s, 1, f.SeriesName[size_t(i)]);
      // The low byte of the old value is kept, as the property holds a single byte.
      PutByte(*s, 2, uint8_t(f.DecV[size_t(i)] & 0xFF));
    }
  });
}

// Converts a query in two parts: the definitions (clauses, layers, packets, sequences) and the
// operations that work on them. The parts refer to each other by number, so the ObjID values are
// taken over unchanged and must not be reassigned. A group that is missing in the old record
// leaves its target collection as it is.
void ConvertLayerQuery(const TSVQ_Classification& legacy, TSClass_SVQ_LayerQuery& query) {
  query.SetPVString(1, legacy.Descriptor);
  query.SetPVString(2, legacy.SignDesc);
  query.SetPVTDateTime(3, legacy.ModiTimeStamp);
  // One sign table applies to the whole query: layers, packets and sequences store just an index
  // into it.
  const String& signTab = legacy.SignDesc;
  TSClass_SVQ_Definitions* defs = query.Definitions();
  // Clauses.
  if (legacy.CLClausels && defs) {
    ForEachLegacyItem<TSVQ_Clausel>(legacy.CLClausels->Objekte, [&](const TSVQ_Clausel& c) {
      TS_Stavix* item = AddLegacyTargetItem(*defs->GetChild(1), u"TSClass_SVQ_Clausel");
      item->SetPVWord16(1, c.ObjID);
      item->SetPVString(2, c.ObjName);
      item->SetPVString(3, c.ClauselField);
      ConvertSearchDef(c.ClauselDef.get(), item->GetChild(4));
      // Enumerations are passed on by their stored number, here and in the groups below, so the
      // new types must keep the old numbering.
      if (TS_Stavix* tree = item->GetChild(5)) tree->SetPropertyValueEnum(1, c.ClauselTree);
      // Each sub-object is optional in the target: when GetChild gives null, that group of values
      // is skipped and the rest of the clause is still converted.
      if (TS_Stavix* t = item->GetChild(6)) {
        t->SetPropertyValueEnum(1, c.ClauselMain);
        t->SetPVBoolean(2, c.ClauselMainUeb);
        t->SetPVBoolean(3, c.ClauselMainAuf);
        ConvertSearchDef(c.ClauselMainMust.get(), t->GetChild(4));
        t->SetPropertyValueEnum(5, c.ClauselMainOE);
        ConvertSearchDef(c.ClauselMainOEDef.get(), t->GetChild(6));
      }
      if (TS_Stavix* a = item->GetChild(7)) {
        a->SetPropertyValueEnum(1, c.ClauselAttr);
        ConvertSearchDef(c.ClauselAttrMust.get(), a->GetChild(2));
        a->SetPropertyValueEnum(3, c.ClauselAttrOE);
        ConvertSearchDef(c.ClauselAttrOEDef.get(), a->GetChild(4));
      }
    });
  }
  // Layers.
  if (legacy.CLLayers && defs && defs->GetChild(2)) {
    ForEachLegacyItem<TSVQ_Layer>(legacy.CLLayers->Objekte, [&](const TSVQ_Layer& l) {
      TS_Stavix* item = AddLegacyTargetItem(*defs->GetChild(2), u"TSClass_SVQ_Layer");
      item->SetPVWord16(1, l.ObjID);
      item->SetPVString(2, l.ObjName);
      item->SetPVString(3, l.LayerDef);
      if (TS_Stavix* s = item->GetChild(4)) {
        s->SetPropertyValueEnum(1, l.LayerSearch);
        s->SetPropertyValueEnum(2, l.LayerSub);
        // The ID lists are comma-separated texts in the old record and become ID list objects in
        // the target.
        SetIDs(s, 3, l.LayerSubMust);
        s->SetPropertyValueEnum(4, l.LayerSubOE);
        SetIDs(s, 5, l.LayerSubOEDef);
      }
      if (TS_Stavix* w = item->GetChild(5)) w->SetPropertyValueEnum(1, l.LayerWasser);
      SetSign(*item, 6, signTab, l.LayerSignIdx, l.LayerSignCol, l.LayerSignBCol);
      if (TS_Stavix* r = item->GetChild(7)) {
        r->SetPVWord32(1, l.LayerGUID);
        r->SetPVString(2, l.LayerExpr);
      }
    });
  }
  // Packets.
  if (legacy.CLPakete && defs && defs->GetChild(3)) {
    ForEachLegacyItem<TSVQ_Paket>(legacy.CLPakete->Objekte, [&](const TSVQ_Paket& p) {
      TS_Stavix* item = AddLegacyTargetItem(*defs->GetChild(3), u"TSClass_SVQ_Paket");
      item->SetPVWord16(1, p.ObjID);
      item->SetPVString(2, p.ObjName);
      SetIDs(item, 3, p.LayerList);
      if (TS_Stavix* t = item->GetChild(4)) {
        t->SetPVBoolean(1, p.LegeMaechtFest);
        t->SetPVBoolean(2, p.MaechtIncZw);
        t->SetPVReal(3, p.MinMaecht);
        t->SetPVReal(4, p.MaxMaecht);
      }
      if (TS_Stavix* g = item->GetChild(5)) {
        // Each limit is written together with its own switch, and also when the switch is off, so
        // the number is still there if the switch is turned on later.
        g->SetPVBoolean(1, p.UseMaechtEinzel);
        g->SetPVReal(2, p.MaechtEinzel);
        g->SetPVBoolean(3, p.UseMaechtSumme);
        g->SetPVReal(4, p.MaechtSumme);
        g->SetPVBoolean(5, p.UseAnzahlEinzel);
        g->SetPVInt16(6, p.AnzahlEinzel);
      }
      if (TS_Stavix* s = item->GetChild(6)) SetIDs(s, 1, p.StockNrList);
      SetSign(*item, 7, signTab, p.PaketSignIdx, p.PaketSignCol, p.PaketSignBCol);
      if (TS_Stavix* r = item->GetChild(8)) {
        r->SetPVWord32(1, p.PaketGUID);
        r->SetPVString(2, p.PaketExpr);
      }
    });
  }
  // Sequences.
  if (legacy.CLFolgen && defs && defs->GetChild(4)) {
    ForEachLegacyItem<TSVQ_Folge>(legacy.CLFolgen->Objekte, [&](const TSVQ_Folge& f) {
      TS_Stavix* item = AddLegacyTargetItem(*defs->GetChild(4), u"TSClass_SVQ_Folge");
      item->SetPVWord16(1, f.ObjID);
      item->SetPVString(2, f.ObjName);
      SetIDs(item, 3, f.FolgeDef);
      if (TS_Stavix* d = item->GetChild(4)) {
        // The depth range is likewise carried over whether or not the check is turned on.
        d->SetPVBoolean(1, f.TiefenCheck);
        d->SetPVReal(2, f.TiefeMin);
        d->SetPVReal(3, f.TiefeMax);
        d->SetPropertyValueEnum(4, f.TiefenBereich);
      }
      if (TS_Stavix* w = item->GetChild(5)) w->SetPropertyValueEnum(1, f.FolgeWasser);
      if (TS_Stavix* s = item->GetChild(6)) SetIDs(s, 1, f.StockNrList);
      SetSign(*item, 7, signTab, f.FolgeSignIdx, f.FolgeSignCol, f.FolgeSignBCol);
      if (TS_Stavix* r = item->GetChild(8)) r->SetPVWord32(1, f.FolgeGUID);
    });
  }
  // Operations and calculations.
  if (TSClass_SVQ_Execute* execute = query.Execute()) {
    // The three groups have the same record layout but different targets; ConvertOperations
    // accepts null on either side, so no test is needed here.
    ConvertOperations(legacy.CLKlassen.get(), execute->Classifications());
    ConvertOperations(legacy.CLGenerals.get(), execute->Generalisations());
    ConvertOperations(legacy.CLAbfolgen.get(), execute->ProfileTypes());
    if (legacy.CLCalculations && execute->Calculations()) {
      ForEachLegacyItem<TSVQ_Calculation>(legacy.CLCalculations->Objekte, [&](const TSVQ_Calculation& c) {
        TS_Stavix* item = AddLegacyTargetItem(*execute->Calculations(), u"TSClass_SVQ_Calculation");
        item->SetPVWord16(1, c.ObjID);
        item->SetPVString(2, c.ObjName);
        item->SetPropertyValueEnum(3, c.CalcBasis);
        // The calculation refers to its basis and its generalisation by number, not by name.
        item->SetPVWord16(4, c.BasisID);
        item->SetPVWord16(5, c.GeneralID);
        item->SetPVString(6, c.Formel);
      });
    }
  }
}

// ------------------------------------------------------------------ generic targets

void LoadInputMaskRegistrationFile(TS_Stavix& registration, const std::string& fileName) {
  // The typed registration recognises older files itself and comes back to this code through the
  // converter registered below. The generic path is for a tree that lacks this class.
  if (auto* r = dynamic_cast<TSClass_InputMaskRegistration*>(&registration)) {
    r->LoadStavixClassFromFile(fileName);
    return;
  }
  LoadGenericTargetFile<TLTO_MaskReg>(registration, fileName, u"Stavix20-MSKREG", 2, ConvertInputMaskRegistration);
}

void LoadMaskFile(TS_Stavix& mask, const std::string& fileName) {
  // A mask reads its older format itself (in code page 1251 for a mask of
  // translation id 22).
  if (auto* m = dynamic_cast<TSClass_Mask*>(&mask)) {
    m->LoadStavixClassFromFile(fileName);
    return;
  }
  // A file with major version 4 is converted here, one with 5 is loaded as it stands.
  LoadGenericTargetFile<TMasken>(mask, fileName, u"Stavix20-MASK", 5, ConvertMask);
}

void LoadDataSeqImportFiltersFile(TS_Stavix& filters, const std::string& fileName) {
  // With a limit of 1, just files of major version 0 pass through the conversion.
  LoadGenericTargetFile<TSVO_SONFltrs>(filters, fileName, u"Stavix-SONFLT", 1, ConvertDataSeqImportFilters);
}

// Returns whether there was a methods file that was converted, not whether the result was saved:
// true comes back after a failed save as well, and the methods are then in memory. False means
// that the folder has no such file and the extensions are unchanged.
bool ConvertLegacyMethodsFile(const String& folder, TS_Stavix& extensions) {
  const std::string methodsFile = ToUtf8(folder + u"METHODEN.SYS");
  if (!std::filesystem::is_regular_file(methodsFile)) return false;
  std::unique_ptr<TSObject> tree = LoadLegacyFile(kLegMethoden, folder + u"METHODEN.SYS");
  const auto* methods = dynamic_cast<const TIVO_Methoden*>(tree.get());
  if (!methods) throw EStavixError::CreateRes(1630);
  ConvertMesValueMethods(*methods, extensions);
  // The methods file goes only when the extensions holding its methods were
  // written: a failed save keeps it, to be converted again at the next start.
  try {
    extensions.SaveStavixClassToFile(ToUtf8(folder + u"MESVALEXT.SYS"));
  } catch (const std::exception&) {
    return true;
  }
  // The overload with an error code does not throw. If the file cannot be deleted, a later
  // conversion finds its ids in the saved extensions and adds no method twice.
  std::error_code ec;
  std::filesystem::remove(methodsFile, ec);
  return true;
}

// ------------------------------------------------------------------ import filters

void LoadLegacyImportFilters(const String& syslibFolder) {
  // The file is read and checked before the lock is taken, so a failed load leaves the previous
  // filters in use and holds up nobody.
  std::unique_ptr<TSObject> tree = LoadLegacyFile(kLegImExFltr, syslibFolder + u"IMEXFLTR.SYS");
  // After a successful cast both pointers refer to the same object until tree.release(); nothing
  // that can throw may be put between. After a failed cast the tree is still the owner and frees
  // the record.
  std::unique_ptr<TSVO_SEPFltrs> filters(dynamic_cast<TSVO_SEPFltrs*>(tree.get()));
  if (!filters) throw EStavixError::CreateResFmt(1686, {syslibFolder + u"IMEXFLTR.SYS"});
  (void)tree.release();
  std::lock_guard lock(gFilterLock);
  // Destroys the previous set, and with it the filters that were handed out as pointers.
  gImportFilters = std::move(filters);
}

void FreeLegacyImportFilters() {
  std::lock_guard lock(gFilterLock);
  gImportFilters.reset();
}

// The pointer is not owned by the caller and stays valid until the next load or free.
const TSVO_SEPFltrs* LegacyImportFilters() { return gImportFilters.get(); }

// ------------------------------------------------------------------ registration

void AddLegacySystemFileConverters() {
  // Repeated calls have no effect: the hooks are set by the first one, and concurrent callers wait
  // until it has finished.
  static std::once_flag once;
  std::call_once(once, [] {
    ModelServices().ConvertObjectTypeDefinitions = [](TSObject& legacy, TSClass_ObjectTypeDefinitions& schema) {
      const auto* ltp = dynamic_cast<const TLTO_LTP*>(&legacy);
      // This hook receives a finished record tree and not a stream, so the class check of
      // ConvertStreamRecord has to be made here.
      if (!ltp) throw EStavixError::CreateRes(1631);
      ConvertObjectTypeDefinitions(*ltp, schema);
    };
    DictionaryLegacyConverters().ConvertLegacyDictionary = [](TStream& s, TSClass_Dictionary& dictionary) {
      ConvertStreamRecord<TWBO_DIC, TSClass_Dictionary>(s, dictionary, ConvertDictionary);
    };
    DictionaryLegacyConverters().ConvertLegacyDictionaryRegistration = [](TStream& s,
                                                                          TSClass_DictionaryRegistration& r) {
      ConvertStreamRecord<TWBO_DicReg, TSClass_DictionaryRegistration>(s, r, ConvertDictionaryRegistration);
    };
    CompListServices().ConvertLegacyCollection = [](TStream& s, TS_Stavix& collection) {
      // The service passes the general base class; a collection of another class raises
      // std::bad_cast before the stream is read.
      auto& target = dynamic_cast<TSClass_CompListCollection&>(collection);
      ConvertStreamRecord<TBWO_CompListObj, TSClass_CompListCollection>(s, target, ConvertCompListCollection);
    };
    // Registers the routine that also reads the companion files, not the plain record conversion
    // of the same purpose.
    LegacyConversionHooks().ConvertMeasurementDescription = ConvertLegacyMeasurementDescription;
    LegacyConversionHooks().ConvertLayerQuery = [](TSObject& legacy, TS_Stavix& target) {
      const auto* q = dynamic_cast<const TSVQ_Classification*>(&legacy);
      if (!q) throw EStavixError::CreateRes(1631);
      ConvertLayerQuery(*q, dynamic_cast<TSClass_SVQ_LayerQuery&>(target));
    };
    LegacyInputMaskRegistrationConverter() = [](TStream& s, TSClass_InputMaskRegistration& registration) {
      // The typed registration is handled by the generic routine, so both ways of loading give the
      // same properties.
      ConvertStreamRecord<TLTO_MaskReg, TS_Stavix>(s, registration, ConvertInputMaskRegistration);
    };
    MaskServices().ConvertLegacyMask = [](TStream& s, TSClass_Mask& mask, uint8_t textMode) {
      // The one hook that passes a text mode on; the other stream hooks read with mode 0.
      ConvertStreamRecord<TMasken, TS_Stavix>(s, mask, ConvertMask, textMode);
    };
    SEPRecordServices().FindFilter = [](const String& descriptor) -> const TSVO_SEPFltr* {
      const TSVO_SEPFltrs* filters = LegacyImportFilters();
      // Before the filters are loaded the answer is null, the same as for an unknown descriptor.
      return filters ? filters->GetFltr(descriptor) : nullptr;
    };
    // The method catalogue "METHODEN.SYS" and the sounding filters of the
    // previous generation, read by the measurements area at start-up.
    MesValueExtensionServices().ConvertLegacyMethods = [](const String& fileName,
                                                          TSClass_MesValueExtensions& extensions) {
      // Unlike ConvertLegacyMethodsFile this hook neither saves the extensions nor deletes the
      // methods file; both are left to the caller.
      std::unique_ptr<TSObject> tree = LoadLegacyFile(kLegMethoden, fileName);
      const auto* methods = dynamic_cast<const TIVO_Methoden*>(tree.get());
      if (!methods) throw EStavixError::CreateRes(1630);
      ConvertMesValueMethods(*methods, extensions);
    };
    DataSeqImportFilterServices().ConvertLegacyFilters = [](TStream& s, TSClass_DataSeqImportFiltersDefs& defs) {
      ConvertStreamRecord<TSVO_SONFltrs, TS_Stavix>(s, defs, ConvertDataSeqImportFilters);
    };
    LegacyConversionHooks().HasSEPFilter = [](StringView descriptor) {
      const TSVO_SEPFltrs* filters = LegacyImportFilters();
      // Answers false as long as no filters are loaded.
      return filters && filters->GetFltr(String(descriptor)) != nullptr;
    };
  });
}

}  // namespace stavix
