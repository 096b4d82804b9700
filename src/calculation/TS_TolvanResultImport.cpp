/*
 * Turns one engine result file into project objects: a result object, plus a ground mass and a
 * foundation where the XML has them. ReadResult creates the objects first, fills their class data
 * from the elements, links them by GUID and saves the result object last. AddResultValue handles
 * the parameter elements throughout, and its false return lets callers try another meaning for an
 * unknown GUID, such as a foundation type or a model. The data sequences read from the file are
 * kept in sequences_, from which StoreDataSequences writes them into the result object. When a
 * step throws, the objects recorded so far are deleted and the error is passed on.
 */
#include "calculation/TS_TolvanResultImport.h"

#include <exception>
#include <utility>
#include <vector>

#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputPropertyValue.h"
#include "calculation/TS_TolvanAnalyses.h"
#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanDefinitions.h"
#include "calculation/TS_TolvanExecute.h"
#include "calculation/TS_TolvanFoundation.h"
#include "calculation/TS_TolvanGroundMass.h"
#include "calculation/TS_TolvanUnits.h"
#include "core/TS_StavixTree.h"
#include "dictionaries/TS_Dictionary.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "measurements/TS_DynamicMeasurementData.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

namespace {

// Raised with the file name when an analysis element names no analysis type that the configuration
// knows.
constexpr uint16_t kMsgNoAnalysisType = 4670;

// A new object of the project and the loaded object with its class data.
struct MadeObject {
  int32_t ID = -1;
  StavixPtr<TSClass_StavixObject> Object;
  // Gives null when the object was never made or has no class table, so callers must test the
  // result before casting it.
  TS_Stavix* ClassData() const {
    TSClass_Table* t = Object ? Object->GENDATA_GetStavixClassTable() : nullptr;
    return t ? t->TableClassData() : nullptr;
  }
};

MadeObject MakeObject(TSClass_DatabaseProject& project, const String& type) {
  MadeObject m;
  // The object is created in the project at this point, before anything is filled in. That is why
  // ReadResult notes the ID for removal on failure.
  m.ID = project.OBJECT_AddNew(type, TUnitType::tuc_metric, -1);
  m.Object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  project.OBJECT_LoadByID(*m.Object, m.ID, 0, TTableTypeSet(), TTableTypeSet(), TUnitType::tuc_metric);
  return m;
}

void SetResultFields(TSClass_StavixObject& object, const String& parentGUID) {
  // The parent differs by object: the result points to the running execution, while its ground
  // mass and foundation point to the result.
  object.GENDATA_SetFieldContent(u"PARENTGUID", parentGUID, true, false);
  object.GENDATA_SetFieldContentInteger(u"OBJECTOPT", 2, true);
}

// The objects of a result stand where the input ground mass stands: when it
// was found and has coordinates, they are copied into the object first.
void SaveObject(TSClass_DatabaseProject& project, TSClass_StavixObject& object,
                const TSClass_TolvanO_GroundMass* source) {
  // Without a source that has coordinates the object is saved with its position untouched.
  if (source && source->HasCoordinates && source->GROOPTCopy) object.TOLVAN_SetCoords(*source->GROOPTCopy);
  // The class table is marked before the update states are calculated, and both happen before the
  // save that relies on them.
  object.GENDATA_SetStavixClassTableUpdated();
  object.TABLES_CalculateUpdated();
  project.OBJECT_SaveUpdates(object);
}

String AttrOr(const TTolvanXmlNode& n, StringView name, const String& fallback) {
  // The fallback applies only when the attribute is absent. An attribute that is present but
  // empty, as in name="", yields the empty text and not the fallback.
  return n.HasAttr(name) ? n.Attr(name) : fallback;
}

// Adds a result value to the value set from a parameter element: nothing
// (false) when the configuration has no input property of its GUID.
bool AddResultValue(TS_Stavix* set, const TTolvanXmlNode& element) {
  const TSClass_Tolvan_Config* config = TolvanConfig();
  auto* values = dynamic_cast<TSClass_InputPropertiesValues*>(set);
  const String guid = element.Attr(u"guid");
  const TSClass_InputProperty* property = config && !guid.empty() ? config->FindInputProperty(guid) : nullptr;
  // False also covers a null set or one of another class, so callers can pass a set that could not
  // be created and simply nothing is added.
  if (!values || !property) return false;
  auto* value = static_cast<TSClass_InputPropertyValue*>(
      values->AddClassToCollection(TSClass_InputPropertyValue::StaticClassInfo()));
  value->SetPropertyGUID(guid);
  // The value takes its property's definition before its content is read, so that the text is read
  // by a value that already knows its property.
  value->AssignInputPropertyDefinitions(*property, String());
  // The value reads from a StavixTreeNode, so the attributes are carried over in its "name=text"
  // form: value="3.5" becomes the entry value=3.5.
  auto node = TS_Stavix::CreateRoot<TSClass_StavixTreeNode>();
  for (const auto& [name, text] : element.Attributes) node->AttributesNeeded().push_back(name + u"=" + text);
  value->ContentFromXMLValue(*node);
  const String unit = element.Attr(u"unit");
  // The engine names a unit by its short name while the value stores a GUID. The first unit whose
  // short name matches exactly is taken; with no match the value keeps the unit it already had.
  // The configuration cannot be null here, since the property was found in it.
  if (!unit.empty())
    if (const TSClass_Tolvan_Units* units = config->TolvanUnits())
      for (int i = 0; i < units->Count(); ++i) {
        const auto* u = dynamic_cast<const TSClass_Tolvan_Unit*>(units->ObjectAt(i));
        if (u && u->ShortName() == unit) {
          value->SetTolvanUnitGUID(u->GUID());
          break;
        }
      }
  return true;
}

// The data-point tables of the result: the object's G1GRDYDA table gets one
// record, and its dynamic measurement data one table per container.
void ReadDataPointTables(TSClass_StavixObject& object, const TTolvanXmlNode& doc) {
  TSClass_Table* table = object.TABLES_TableNeeded(u"G1GRDYDA");
  if (!table) return;
  while (table->RecordCount() > 0) table->DeleteRecord(table->RecordCount() - 1);
  table->AppendObjectRecord(false)->RecordID = 1;
  table->TableData()->WasUpdateC = true;
  auto* dynamic = dynamic_cast<TSClass_DynamicMeasurementData*>(table->TableClassData());
  TSClass_Tables* tables = dynamic ? dynamic->GetDataTables() : nullptr;
  if (!tables) return;
  // Tables already in the measurement data are dropped, so it ends up with just the containers of
  // this file.
  tables->Clear();
  for (const TTolvanDataPointContainer& c : ReadTolvanDataPointContainers(doc)) {
    auto* t = static_cast<TSClass_Table*>(tables->AddClassToCollection(TSClass_Table::StaticClassInfo()));
    TSClass_TableDescription* d = t->TableStructure()->Description();
    d->SetTab_Type(38);
    // A container without attributes has no name of its own and gets a fixed descriptor and
    // display name.
    d->SetTab_Desc(c.HasAttributes ? c.Name : String(u"TOLVANXY"));
    d->SetDisplayNameCLDefault(c.HasAttributes ? c.FullName : String(u"XY Data"));
    TSClass_FieldDefs* fields = t->FieldDefs();
    for (const TTolvanDataPointHeader& h : c.Headers) {
      // A nameless header cannot be addressed, and for a repeated name the first header decides
      // the column's type and unit.
      if (h.Name.empty() || fields->FindFieldDef(h.Name)) continue;
      if (h.IsFloat())
        fields->AddField(h.Name, u"N", 20, 4, 0, 0, h.FullName, u"", u"", h.Unit, u"", u"");
      else
        fields->AddField(h.Name, u"C", 254, 0, 0, 0, h.FullName, u"", u"", h.Unit, u"30", u"");
    }
    fields->RenumberFieldCnt();
    for (const auto& point : c.Points) {
      TSClass_Record* r = t->AppendRecord();
      // A point's value is stored only if its name has a column; other values are dropped, though
      // the point still gets its record.
      for (const auto& [name, text] : point)
        if (fields->FindFieldDef(name)) r->SetValueByFieldName(name, text);
    }
  }
}

void ClearValues(TS_Stavix* set) {
  if (set) set->Clear();
}

}  // namespace

void TTolvanResultImport::ReadResult(const String& fileName) {
  TSClass_DatabaseProject* project = execution_.ParentProject();
  // Without a project the method returns quietly: no file is read, and results_ stays as it was.
  if (!project) return;
  const auto doc = LoadTolvanXmlFile(fileName);
  // This flag selects three things that must agree: the type of the result object, the analysis
  // element searched for, and the name of the child that holds the analysis type.
  const bool post = execution_.AnalysisProcessType() == tanltp_postprocessing;
  const TTolvanXmlNode* groundMassNode = doc->Find(u"GroundmassModel");
  const TTolvanXmlNode* actionNode = doc->Find(u"Action");

  // Declared outside the try block so that the handler can still see which objects to remove.
  std::vector<int32_t> made;
  try {
    MadeObject result = MakeObject(*project, post ? u"G1GRPANL" : u"G1GRANLY");
    made.push_back(result.ID);
    MadeObject groundMass, foundation;
    if (groundMassNode) {
      groundMass = MakeObject(*project, u"G1GRGRM");
      made.push_back(groundMass.ID);
    }
    if (actionNode) {
      foundation = MakeObject(*project, u"G1GRACTN");
      made.push_back(foundation.ID);
    }

    // the ground mass
    TSClass_TolvanO_GroundMass* gm = nullptr;
    // the input ground mass the result was calculated for, by its GUID
    auto sources = TS_Stavix::CreateRoot(TS_Stavix::StaticClassInfo());
    const TSClass_TolvanO_GroundMass* inputMass = nullptr;
    if (groundMassNode) {
      gm = groundMass.ClassData() ? groundMass.ClassData()->As<TSClass_TolvanO_GroundMass>() : nullptr;
      // Throwing here leads into the handler below, which removes the objects already recorded.
      if (!gm) throw EStavixError::CreateResFmt(1632, {fileName});
      gm->SetName(AttrOr(*groundMassNode, u"name", u"Ground model"));
      gm->SetVariationName(groundMassNode->Attr(u"variation"));
      gm->SetFullName(groundMassNode->Attr(u"full-name"));
      // The fallback reads the name back from the ground mass, so SetName has to come first.
      gm->SetTreeName(AttrOr(*groundMassNode, u"tree-name", gm->Name()));
      if (const String guid = groundMassNode->Attr(u"guid"); !guid.empty()) {
        project->TOLVAN_ReadObjects(u"G1GRGRM", *sources, false, guid, 0);
        if (sources->Count() > 0 && sources->ObjectAt(0))
          if (auto* found = sources->ObjectAt(0)->As<TSClass_TolvanO_GroundMass>()) {
            found->PrepareProperties();
            // The pointer refers into sources, which is declared outside this block because the
            // saves at the end still need the input ground mass.
            inputMass = found;
          }
      }
      // A new ground mass may already hold values; clearing them leaves only those found in the
      // file.
      ClearValues(gm->GroundModelPropertiesValues());
      for (const auto& child : groundMassNode->Children) {
        // Attributes tell the two kinds of children apart: with them the child is a model
        // parameter. A parameter the configuration does not know is skipped without an error.
        if (child->HasAttributes()) {
          AddResultValue(gm->GroundModelPropertiesValues(), *child);
          continue;
        }
        // an element without attributes is a ground unit
        TSClass_TolvanO_GroundUnits* units = gm->TolvanO_GroundUnits();
        auto* unit = units ? static_cast<TSClass_TolvanO_GroundUnit*>(
                                 units->AddClassToCollection(TSClass_TolvanO_GroundUnit::StaticClassInfo()))
                           : nullptr;
        if (!unit) continue;
        for (const auto& p : child->Children) {
          const String name = p->Attr(u"name");
          if (SameText(name, u"zBot")) {
            try {
              // A decimal comma is accepted, so "2,50" is read as 2.50. SetBottom shifts the units
              // that follow, but this unit has just been appended as the last one, so no other
              // bottom moves.
              unit->SetBottom(Ext_Str::TextToFloat(Ext_Str::ReplaceAll(p->Attr(u"value"), u",", u".")));
            } catch (const std::exception&) {
              // a bottom that cannot be applied is ignored
            }
          } else if (SameText(name, u"groundType")) {
            unit->SetGroundType(p->Attr(u"value"));
          } else if (SameText(name, u"groundBehaviour")) {
            // the code whose default-language long text the engine wrote
            const TSClass_Tolvan_Config* config = TolvanConfig();
            const TSClass_Dictionary* behaviours = config ? config->DictionaryGroundBehaviour() : nullptr;
            // The code starts empty, so without a dictionary the unit's behaviour is set to an
            // empty text.
            String code;
            if (behaviours) behaviours->SEARCH_CodeStringByDefaultLong(p->Attr(u"value"), code);
            unit->SetGroundBehaviour(code);
          } else {
            AddResultValue(unit->InputPropertiesValues(), *p);
          }
        }
      }
      // The object's own general data repeats the names, so they are written here as well as in
      // the class data.
      groundMass.Object->GENDATA_SetFieldContent(u"LONGNAME", gm->Name(), true, false);
      groundMass.Object->GENDATA_SetFieldContent(u"RESOBJNAME", gm->TreeName(), true, false);
    }
    // the foundation
    TSClass_TolvanO_Foundation* fd = nullptr;
    if (actionNode) {
      fd = foundation.ClassData() ? foundation.ClassData()->As<TSClass_TolvanO_Foundation>() : nullptr;
      if (!fd) throw EStavixError::CreateResFmt(1632, {fileName});
      fd->SetName(AttrOr(*actionNode, u"name", u"Foundation"));
      fd->SetVariationName(actionNode->Attr(u"variation"));
      fd->SetFullName(actionNode->Attr(u"full-name"));
      fd->SetTreeName(AttrOr(*actionNode, u"tree-name", fd->Name()));
      ClearValues(fd->InputPropertiesValues());
      ClearValues(fd->SubInputPropertyValues());
      const TSClass_Tolvan_Config* config = TolvanConfig();
      for (const auto& child : actionNode->Children) {
        if (child->HasAttributes()) {
          const String guid = child->Attr(u"guid");
          if (!AddResultValue(fd->InputPropertiesValues(), *child) && config && !guid.empty()) {
            // no input property: a foundation type of the configuration sets the type
            const String before = fd->FoundationTypeGUID();
            // The type can be looked up only through the stored GUID, so the GUID is set on trial
            // and the earlier one is put back when no type answers to it.
            fd->SetFoundationTypeGUID(guid);
            if (!fd->GetFoundationType()) fd->SetFoundationTypeGUID(before);
          }
          continue;
        }
        // a section
        TS_Stavix* sections = fd->SubInputPropertyValues();
        // If the section cannot be created it stays null, and AddResultValue then ignores its
        // parameters.
        TS_Stavix* section =
            sections ? sections->AddClassToCollection(RequireStavixClass(kClassIdInputPropertiesValues)) : nullptr;
        for (const auto& p : child->Children)
          if (p->HasAttributes()) AddResultValue(section, *p);
      }
      foundation.Object->GENDATA_SetFieldContent(u"LONGNAME", fd->Name(), true, false);
      foundation.Object->GENDATA_SetFieldContent(u"RESOBJNAME", fd->TreeName(), true, false);
    }

    // the analysis: a copy of the running execution
    auto* copy = result.ClassData() ? result.ClassData()->As<TSClass_TolvanO_AnalyseExecute>() : nullptr;
    // Despite its name this is the class data of the newly made object; just the selected analyses
    // are carried over from the running execution, and the rest comes from the file.
    if (!copy) throw EStavixError::CreateResFmt(1632, {fileName});
    SetResultFields(*result.Object, execution_.GUID());
    auto* source = execution_.TolvanO_Analyses() ? execution_.TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>()
                                                 : nullptr;
    auto* target = copy->TolvanO_Analyses() ? copy->TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>() : nullptr;
    if (source && target) {
      // The analyses are rebuilt by GUID with their model choices emptied, so that the norms named
      // in the file can be added below without mixing with preset ones.
      target->Clear();
      for (int i = 0; i < source->Count(); ++i)
        if (const TSClass_TolvanO_Analyse* a = source->Analyse(i))
          if (TSClass_TolvanO_Analyse* added = target->AddAnalyse(a->GUID()))
            if (added->ModelNorms()) added->ModelNorms()->Clear();
    }
    String message;
    if (ReadTolvanExecuteMessage(*doc, message)) copy->SetExecuteMessage(message);
    copy->SetKernelName(doc->Attr(u"kernel-name"));
    copy->SetKernelVersion(doc->Attr(u"kernel-version"));
    double runDate = 0;
    // The run time is set only if date and time could be read; otherwise the value already there
    // stays.
    if (TolvanReadRunDate(doc->Attr(u"run-date"), doc->Attr(u"run-time"), runDate)) copy->SetKernelRun(runDate);

    const TTolvanXmlNode* analysis = doc->Find(post ? u"PostProcessingAnalysis" : u"Analysis");
    const TSClass_Tolvan_Analyse* definition = nullptr;  // the configured analysis of the result
    // A result without this element is accepted: names and values are not read, and definition
    // stays null, which StoreDataSequences allows for.
    if (analysis) {
      const TSClass_Tolvan_Config* config = TolvanConfig();
      const TTolvanXmlNode* typeNode = nullptr;
      // The first child that has the expected name and a GUID known to the configuration is taken.
      // Without a configuration no child can match, so the import fails with the message below.
      for (const auto& child : analysis->Children)
        if (SameText(child->Attr(u"name"), post ? u"postProcessingType" : u"analysisType") && config &&
            config->FindAnalyse(child->Attr(u"valueGUID"))) {
          typeNode = child.get();
          break;
        }
      if (!typeNode) throw EStavixError::CreateResFmt(kMsgNoAnalysisType, {fileName});
      definition = config->FindAnalyse(typeNode->Attr(u"valueGUID"));
      result.Object->GENDATA_SetFieldContent(u"ANTYPEGUID", typeNode->Attr(u"valueGUID"), true, false);
      // The type's text is set first so that the next line can fall back on it: with
      // value="Settlement" and no name attribute the result is called "Settlement".
      copy->SetName(typeNode->Attr(u"value"));
      copy->SetName(AttrOr(*analysis, u"name", copy->Name()));
      copy->SetVariationName(analysis->Attr(u"variation"));
      copy->SetFullName(analysis->Attr(u"full-name"));
      copy->SetTreeName(AttrOr(*analysis, u"tree-name", copy->Name()));
      ClearValues(copy->InputPropertiesValues());
      for (const auto& child : analysis->Children) {
        // The type element is recognised by its address and left out, since it has already been
        // used and is not a parameter.
        if (child.get() == typeNode || !child->HasAttributes()) continue;
        if (AddResultValue(copy->InputPropertiesValues(), *child) || !target) continue;
        // no input property: a model of an analysis of the copy takes the chosen norms
        const String guid = child->Attr(u"guid");
        // The loop does not stop at the first hit, so a model shared by several analyses takes the
        // norms in each of them.
        for (int i = 0; i < target->Count(); ++i) {
          TSClass_TolvanO_Analyse* a = target->Analyse(i);
          const TSClass_Tolvan_Analyse* def = a ? a->AnalyseConfig() : nullptr;
          const TSClass_Tolvan_Analyse_Model* model =
              def && def->Models() && !guid.empty() ? def->Models()->FindByGUID(guid) : nullptr;
          if (!model || !a->ModelNorms()) continue;
          if (TSClass_TolvanO_ModelNorm* choice = a->ModelNorms()->AddModelNorm(*model))
            choice->SetFromXMLValue(child->Attr(u"value"));
        }
      }
    }
    // Runs after the names and values are complete, so the object's fields are refreshed from the
    // final content.
    copy->RefreshFieldContentOnSVObject();
    sequences_ = BuildTolvanDataSequences(ReadTolvanDataSeries(*doc));
    // with series in its DataSet the result also shows the depth profiles of
    // the imported ground mass's model values and of the foundation's values
    const TTolvanXmlNode* dataSet = doc->Find(u"DataSet");
    std::vector<std::pair<const TS_Stavix*, String>> profiles;
    // A DataSet with a single child is not enough; at least two are needed before profiles are
    // added. The entries are plain pointers into gm and fd, whose objects outlive the call.
    if (dataSet && dataSet->Children.size() > 1) {
      if (gm && gm->GroundModelPropertiesValues()) profiles.emplace_back(gm->GroundModelPropertiesValues(), u"GM ");
      if (fd && fd->InputPropertiesValues()) profiles.emplace_back(fd->InputPropertiesValues(), u"FD ");
    }
    StoreDataSequences(*result.Object, definition, profiles);
    ReadDataPointTables(*result.Object, *doc);

    // The link is made in both directions: the part stores the result's GUID as its parent, and
    // the result stores the part's GUID. This has to happen before the saves.
    if (gm) {
      SetResultFields(*groundMass.Object, copy->GUID());
      copy->SetGroundMassGUIDs(gm->GUID());
    }
    if (fd) {
      SetResultFields(*foundation.Object, copy->GUID());
      copy->SetActionGUIDs(fd->GUID());
    }
    if (gm) SaveObject(*project, *groundMass.Object, inputMass);
    if (fd) SaveObject(*project, *foundation.Object, inputMass);
    SaveObject(*project, *result.Object, inputMass);
    // The ID is listed only after the saves have gone through, so a result that was removed again
    // never appears in results_.
    results_.push_back(result.ID);
  } catch (...) {
    // the objects made for this result go again, the produced ones first
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
      // A failed deletion is swallowed so that the remaining objects are still tried and the
      // original error, not this one, reaches the caller.
      try {
        project->OBJECT_DeleteObject(*it, uint8_t(TPJ_DeleteObjectOption::doopt_WithoutMeasurements));
      } catch (const std::exception&) {
      }
    }
    throw;
  }
}

// The result object's data sequences are replaced by the read ones: each
// stored as its lines, described by the name (and unit) of its independent
// series. The analysis definition's parameter translations give that name
// its display form; a name they do not list stays as the engine wrote it.
void TTolvanResultImport::StoreDataSequences(TSClass_StavixObject& target, const TSClass_Tolvan_Analyse* definition,
                                             const std::vector<std::pair<const TS_Stavix*, String>>& profiles) const {
  // The object's sequence data is loaded before it is emptied, so the removal also covers
  // sequences that were not yet in memory.
  target.DATASEQ_CheckLoadGraphicData(false, String());
  target.DATASEQ_RemoveAll();
  for (const TTolvanDataSequence& d : sequences_) {
    TSClass_Table* table = target.DATASEQ_TableNeeded(d.Name);
    if (!table) continue;
    String text;
    // Each line ends with CR LF, the last one included.
    for (const String& line : d.Lines) text += line + u"\r\n";
    table->AddDataSequenceBlobString(TSClass_StavixObject::TTABS_GetTempTabID(table->Descriptor()), text);
    String independentName = d.IndependentName;
    // Without a definition, or when the translation is empty, the engine's name is used.
    if (const TSClass_Tolvan_ParameterTranslations* names = definition ? definition->ParameterTranslations() : nullptr)
      if (String shown = names->DisplayNameOf(d.IndependentName); !shown.empty()) independentName = shown;
    // With the name "Depth" and the unit "m" the description reads "TolvanDepthName:Depth [m]";
    // without a unit the bracket is left out.
    String description = u"TolvanDepthName:" + independentName;
    if (!d.IndependentUnit.empty()) description += u" [" + d.IndependentUnit + u"]";
    target.DATASEQ_SetUniplotParamDescription(table->Descriptor(), description);
    if (TSClass_Record* reg = target.DATASEQ_ReturnSndRegRecord(table->Descriptor()))
      reg->SetRecordState(TRecordState::trst_update);
  }
  // Profiles are added after the sequences, since RemoveAll above would have discarded them, and
  // before the closing update of the temporary tables.
  for (const auto& [values, prefix] : profiles) target.TOLVAN_AddRuntimeProfilData(*values, prefix);
  target.DATASEQ_UpdatedTempTables();
}

}  // namespace stavix
