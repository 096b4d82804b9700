#include "maps/TS_EGISQueryLayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISConverter.h"
#include "maps/TS_EGISMapSettings.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "projectstore/PJO_Database.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQTemplate.h"

namespace stavix {

String EGIS_QueryLayerProjectID(StringView templateObjID) {
  if (templateObjID.size() >= 6) return String(templateObjID.substr(0, 6));
  return TPJO_Database::PRJMAN_GeneratePrjID();
}

void EGIS_CheckQueryLayerTemplateFields(const TSClass_SQSingleQuery& query, bool coordinatesRequired) {
  const TSClass_SQTemplateDef* def = query.TemplateDef();
  const TSClass_SQTemplateDestFields* dest = def ? def->DestFields() : nullptr;
  const auto field = [dest](uint8_t i) { return dest ? Ext_Str::Trim(dest->Field(i)) : String(); };
  switch (query.QueryType()) {
    case TSQ_SingleQueryType::sqsqt_UserJoin:
      if (field(6).empty() || field(4).empty() || field(5).empty())
        throw EStavixError::CreateRes(kEGISMsgUserJoinNotForGIS);
      break;
    case TSQ_SingleQueryType::sqsqt_UserTemplate:
      if (field(6).empty()) throw EStavixError::CreateResFmt(kEGISMsgTemplateFieldMissing, {String(u"OID")});
      if (coordinatesRequired) {
        if (field(4).empty()) throw EStavixError::CreateResFmt(kEGISMsgTemplateFieldMissing, {String(u"XCOORD")});
        if (field(5).empty()) throw EStavixError::CreateResFmt(kEGISMsgTemplateFieldMissing, {String(u"YCOORD")});
      }
      break;
    default:
      break;
  }
}

bool TEGISQueryIDIndex::Add(StringView id, int32_t feature) {
  return index_.emplace(UpperCaseAscii(id), feature).second;
}

int32_t TEGISQueryIDIndex::Find(StringView id) const {
  const auto it = index_.find(UpperCaseAscii(id));
  return it == index_.end() ? -1 : it->second;
}

String EGIS_LoaderErrorDescription(StringView displayName, const std::exception& e) {
  String text = GetMessageFmt(kEGISMsgLayerNotCreated, {String(displayName)}) + u"\r\n\r\n";
  std::vector<String> lines;
  GetErrorsReversed(e, lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += u"\r\n";
    text += lines[i];
  }
  return text;
}

std::vector<TEGISQueryPoint> EGIS_QueryTablePoints(const TSClass_Table& table, const TEGISQueryColumns& columns,
                                                   uint32_t mapEPSG, const TEGISPointTransform& transform,
                                                   TEGISQueryIDIndex& index) {
  const TSClass_FieldDefs* defs = table.FieldDefs();
  const int xField = defs->FindFieldIndex(columns.XField);
  const int yField = defs->FindFieldIndex(columns.YField);
  const int idField = columns.IDField.empty() ? -1 : defs->FindFieldIndex(columns.IDField);
  const int epsgField = columns.EPSGField.empty() ? -1 : defs->FindFieldIndex(columns.EPSGField);
  const bool convert = mapEPSG > 0 && epsgField >= 0 && transform;
  std::vector<TEGISQueryPoint> points;
  if (xField < 0 || yField < 0) return points;
  for (int r = 0; r < table.RecordCount(); ++r) {
    const TSClass_Record* record = table.GetRecord(r);
    bool okX = false, okY = false;
    TEGISQueryPoint p;
    p.Record = r;
    p.X = Ext_Str::TextToFloatCheck(record->GetValue(xField), okX);
    p.Y = Ext_Str::TextToFloatCheck(record->GetValue(yField), okY);
    if (!okX || !okY || !std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
    if (convert) {
      bool okCode = false;
      const double code = Ext_Str::TextToFloatCheck(record->GetValue(epsgField), okCode);
      // codes 0 and 1 mark coordinates without a system: they stay as they are
      if (okCode && code > 1 && code < 4294967296.0 && uint32_t(code) != mapEPSG) {
        double x = p.X, y = p.Y;
        if (transform(uint32_t(code), mapEPSG, x, y)) p.X = x, p.Y = y;
      }
    }
    if (idField >= 0) {
      p.ObjectID = record->GetValue(idField);
      if (!p.ObjectID.empty()) p.Indexed = index.Add(p.ObjectID, int32_t(points.size()));
    }
    p.Selected = record->RecordSelected;
    points.push_back(std::move(p));
  }
  return points;
}

TEGISOwnerThreadExecutor::TEGISOwnerThreadExecutor() : owner_(std::this_thread::get_id()) {}

bool TEGISOwnerThreadExecutor::OnOwnerThread() const { return std::this_thread::get_id() == owner_; }

void TEGISOwnerThreadExecutor::Synchronize(const std::function<void()>& work) {
  if (OnOwnerThread()) {
    work();
    return;
  }
  auto item = std::make_shared<TItem>();
  item->Work = work;
  item->Waited = true;
  std::unique_lock<std::mutex> lock(mutex_);
  items_.push_back(item);
  changed_.notify_all();
  changed_.wait(lock, [&] { return item->Done; });
  if (item->Error) std::rethrow_exception(item->Error);
}

void TEGISOwnerThreadExecutor::Queue(std::function<void()> work) {
  auto item = std::make_shared<TItem>();
  item->Work = std::move(work);
  std::lock_guard<std::mutex> lock(mutex_);
  items_.push_back(item);
  changed_.notify_all();
}

int TEGISOwnerThreadExecutor::ProcessPending() {
  int count = 0;
  for (;;) {
    std::shared_ptr<TItem> item;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (items_.empty()) return count;
      item = items_.front();
      items_.pop_front();
    }
    try {
      item->Work();
    } catch (...) {
      if (!item->Waited) throw;
      item->Error = std::current_exception();
    }
    ++count;
    std::lock_guard<std::mutex> lock(mutex_);
    item->Done = true;
    changed_.notify_all();
  }
}

void TEGISOwnerThreadExecutor::RunUntil(const std::function<bool()>& done) {
  for (;;) {
    ProcessPending();
    if (done()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(20), [&] { return !items_.empty(); });
  }
}

// "The database '%s' could not be opened."
constexpr uint16_t kEGISMsgDatabaseNotOpened = 2729;

STAVIX_IMPLEMENT_CLASS(TSClass_EGIS_LayerQuery, TSClass_EGIS_LayerElementarVector)

void AddEGISQueryLayerClasses() {
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_EGIS_LayerQuery::StaticClassInfo()); });
}

void TSClass_EGIS_LayerQuery::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SQQuery>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyWord32>(4);
}

void TSClass_EGIS_LayerQuery::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FObjIDFldName.clear();
  FContainsClassBlob = false;
  FPreloadedINVIDs.Clear();
}

void TSClass_EGIS_LayerQuery::FreeRuntimeFields() {
  if (FLoaderThread.joinable()) FLoaderThread.join();
  FPreloadedINVIDs.Clear();
  inherited::FreeRuntimeFields();
}

void TSClass_EGIS_LayerQuery::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_EGIS_LayerBasic* basic = LayerBasic()) basic->SetLayerType(lt_StavixQuery);
}

TSClass_SQQuery* TSClass_EGIS_LayerQuery::SQQuery() const { return GetChild<TSClass_SQQuery>(2); }

void TSClass_EGIS_LayerQuery::DoBuildLayer(TEGIS_LoadMode loadMode) {
  // The layer loads in the calling thread whatever the mode asks: the
  // service's database connections belong to the request's thread.
  (void)loadMode;
  FErrorStack.clear();
  if (LayerType() != lt_StavixQuery) return;
  IEGISMapHost* map = GISView();
  TSClass_SQSingleQuery* single = nullptr;
  try {
    if (!map || !dynamic_cast<TPJO_Database*>(map->MapDatabase()))
      throw EStavixError::CreateResFmt(kEGISMsgDatabaseNotOpened, {String()});
    TSClass_SQSingleQueries* list = SQQuery()->Queries()->ActiveQueries();
    if (list->Count() == 0) return;  // nothing to show, and nothing to report
    single = list->Query(0);
    EGIS_CheckQueryLayerTemplateFields(*single, true);
    FObjIDFldName = single->TemplateDef()->DestFields()->INVIDField();
  } catch (const std::exception& e) {
    std::vector<String> lines;
    GetErrorsReversed(e, lines);
    FErrorStack.push_back(MsgLoadError());
    FErrorStack.insert(FErrorStack.end(), lines.begin(), lines.end());
    DoLayerLoaded(this);
    return;
  }
  if (FObjIDFldName.empty()) FObjIDFldName = u"INVID";
  const TSClass_EGIS_MapSettings* settings = map->MapSettings();
  const uint32_t mapEPSG = settings ? settings->EPSGCode() : 0;
  uint32_t layerEPSG = LayerEPSGCode();
  if (layerEPSG == 0 && settings && settings->UseMasterEPSG()) layerEPSG = mapEPSG;

  // each build runs a fresh copy of the query
  std::shared_ptr<TS_Stavix> copy(SQQuery()->CreateCopy().release(), StavixDeleter());
  auto* query = static_cast<TSClass_SQQuery*>(copy.get());
  query->TemplateObjID = TemplateObjID();
  if (loadMode == UseThreadLoading && OwnerThread && !FLoading) {
    if (FLoaderThread.joinable()) FLoaderThread.join();
    FLoading = true;
    TEGISOwnerThreadExecutor* owner = OwnerThread;
    FLoaderThread = std::thread([this, copy, query, layerEPSG, mapEPSG, owner] {
      auto description = std::make_shared<String>();
      auto layer = std::make_shared<std::unique_ptr<gk::GkVectorLayer>>(
          LoadFeatures(*query, layerEPSG, mapEPSG, *description, owner));
      // the end notification runs on the owner thread
      owner->Queue([this, layer, description] {
        FLoaderThread.join();
        FinishLoad(std::move(*layer), *description);
      });
    });
    return;
  }
  String errorDescription;
  FinishLoad(LoadFeatures(*query, layerEPSG, mapEPSG, errorDescription, nullptr), errorDescription);
}

void TSClass_EGIS_LayerQuery::FinishLoad(std::unique_ptr<gk::GkVectorLayer> layer, const String& errorDescription) {
  FLoading = false;
  if (layer) {
    SetTatukLayer(std::move(layer));
    // the viewer owns the kit layer once it holds it; the layer keeps its pointer
    if (IEGISMapHost* map = GISView(); map && map->HasGISView()) map->AddLayerToViewer(ReleaseTatukLayer());
  }
  if (!errorDescription.empty()) FErrorStack.push_back(errorDescription);
  DoLayerLoaded(this);
}

std::unique_ptr<gk::GkVectorLayer> TSClass_EGIS_LayerQuery::LoadFeatures(TSClass_SQQuery& query, uint32_t layerEPSG,
                                                                         uint32_t mapEPSG, String& errorDescription,
                                                                         TEGISOwnerThreadExecutor* owner) {
  auto layer = std::make_unique<gk::GkVectorLayer>();
  layer->SetName(DisplayName());
  FPreloadedINVIDs.Clear();
  try {
    TSClass_SQSingleQuery* single = query.Queries()->ActiveQueries()->Query(0);
    auto* db = dynamic_cast<TPJO_Database*>(GISView()->MapDatabase());
    const String templateID = TemplateObjID();
    auto table = TS_Stavix::CreateRoot<TSClass_Table>();
    // the database is read on the thread that owns its connection
    bool read = false;
    const auto run = [&] {
      read = single->GetGISResultTable(*db, templateID.empty() ? String() : EGIS_QueryLayerProjectID(templateID),
                                       *table, nullptr, templateID.empty(), false);
    };
    if (owner)
      owner->Synchronize(run);
    else
      run();
    if (!read) throw EStavixError::CreateResFmt(kEGISMsgNoAttributeTable, {DisplayName()});
    const TSClass_SQTemplateDestFields* dest = single->TemplateDef()->DestFields();
    const auto column = [&table](const String& wanted, const char16_t* fallback) {
      const TSClass_FieldDefs* defs = table->FieldDefs();
      for (const String& name : {wanted, String(fallback)}) {
        if (name.empty()) continue;
        const size_t dot = name.find(u'.');
        const String bare = dot == String::npos ? name : name.substr(dot + 1);
        for (int i = 0; i < defs->Count(); ++i) {
          const String field = defs->Field(i)->Field_Name();
          const size_t fdot = field.find(u'.');
          if (SameText(field, name) || SameText(field, bare) ||
              (fdot != String::npos && SameText(StringView(field).substr(fdot + 1), bare)))
            return field;
        }
      }
      return String();
    };
    const TEGISQueryColumns columns{column(dest->XField(), u"XCOORD"), column(dest->YField(), u"YCOORD"),
                                    column(dest->INVIDField(), u"INVID"), column(dest->EPSGField(), u"EPSG")};
    FContainsClassBlob = !column(String(), u"EGISCLSDAT").empty();
    TEGISFormatConverter converter;
    converter.CreateStructureFromTable(*table, *layer);
    const TEGISPointTransform transform = [&converter](uint32_t from, uint32_t to, double& x, double& y) {
      double ox = x, oy = y;
      converter.CoordConvert2D(int32_t(from), int32_t(to), x, y, ox, oy);
      x = ox, y = oy;
      return true;
    };
    const std::vector<TEGISQueryPoint> points =
        EGIS_QueryTablePoints(*table, columns, mapEPSG, transform, FPreloadedINVIDs);
    const bool converted = mapEPSG > 0 && !columns.EPSGField.empty();
    for (const TEGISQueryPoint& p : points) {
      gk::GkShape& shape = layer->CreateShape(gk::GkShapeKind::Point);
      shape.AddPart();
      shape.AddPoint({p.X, p.Y, 0});
      const TSClass_Record* record = table->GetRecord(p.Record);
      const TSClass_FieldDefs* defs = table->FieldDefs();
      for (int i = 0; i < defs->Count(); ++i) {
        const String value = record->GetValue(i);
        if (value.empty()) continue;
        const String name = defs->Field(i)->Field_Name();
        try {
          if (layer->HasField(name)) shape.SetField(name, Variant(value));
        } catch (const std::exception&) {
          errorDescription += GetMessageFmt(kEGISMsgAttributeNotAssigned, {p.ObjectID, name, name, value});
        }
      }
    }
    layer->RecalcExtent();
    layer->SetCS(TEGISFormatConverter::GetCSByEPSG(int32_t(layerEPSG ? layerEPSG : converted ? mapEPSG : 0)));
  } catch (const std::exception& e) {
    errorDescription = EGIS_LoaderErrorDescription(DisplayName(), e);
    if (!FLoadedFromStream) return nullptr;
  }
  return layer;
}

void TSClass_EGIS_LayerQuery::GetLayerParamsFromGIS() {
  inherited::GetLayerParamsFromGIS();
  if (TatukLayer()) SetLayerEPSGCode(uint32_t(std::max<int32_t>(0, TatukLayer()->CS().EPSG())));
}

void TSClass_EGIS_LayerQuery::ShapeSelectionChanged(gk::GkShape* shape) {
  if (!shape || FObjIDFldName.empty()) return;
  gk::GkVectorLayer* layer = TatukVectorLayer();
  if (layer && layer->HasField(kEGISSelectionField) &&
      !EGIS_ShapeSelectable(shape->GetField(kEGISSelectionField).AsString())) {
    shape->SetSelected(false);  // a record the sequence ruled out
    return;
  }
  const String field = GetObjIDFieldname();
  if (field.empty()) return;
  const String id = shape->GetField(field).AsString();
  auto& ids = SelectedObjectIDsRef();
  const auto at = std::find(ids.begin(), ids.end(), id);
  if (!shape->Selected()) {
    if (at != ids.end()) ids.erase(at);
  } else if (!id.empty() && at == ids.end()) {
    ids.push_back(id);
  }
}

String TSClass_EGIS_LayerQuery::GetObjIDFieldname() const {
  const gk::GkVectorLayer* layer = TatukVectorLayer();
  if (!layer || FObjIDFldName.empty()) return String();
  for (const gk::GkFieldDef& f : layer->Fields())
    if (!f.Deleted && f.Name == FObjIDFldName) return f.Name;
  const String wanted = UpperCaseAscii(FObjIDFldName);
  for (const gk::GkFieldDef& f : layer->Fields()) {
    const String upper = UpperCaseAscii(f.Name);
    if (!f.Deleted && upper.find(wanted) != String::npos) return upper;
  }
  return String();
}

}  // namespace stavix
