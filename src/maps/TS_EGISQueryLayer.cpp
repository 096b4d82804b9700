#include "maps/TS_EGISQueryLayer.h"

#include <chrono>
#include <cmath>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "projectstore/PJO_Database.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_SQSingleQuery.h"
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

}  // namespace stavix
