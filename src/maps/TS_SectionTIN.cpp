/*
 * Reads and writes world points as lines of number fields, and converts between the page of a
 * section and the world. Files and texts fill a TSClass_WorldPoints3D; LoadTin projects such a
 * list onto the section and yields page points, while Create3DObjects goes the other way and turns
 * drawn lines and polylines into lists of world points. The way back to the world runs along
 * TSectionTinNode copies of the section's points, whose Distanz is the length of the segment that
 * ends at the node. CalcLenDistanz fills those lengths, so it has to run before the nodes are
 * copied.
 */
#include "maps/TS_SectionTIN.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/RequestScope.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "core/Variant.h"
#include "graphics/GraphicRound.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_GraphicAttributes.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_PolyPoints.h"
#include "maps/TS_Section.h"
#include "model/TS_Record.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_WorldPoint3D, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_WorldPoints3D, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_World3DObject, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_World3DObjects, TS_Stavix)

void AddSectionTinClasses() {
  // Repeated or concurrent calls register the four classes once; a caller that arrives during the
  // registration waits until it is finished.
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TS_ClassInfo* cls : {&TSClass_WorldPoint3D::StaticClassInfo(), &TSClass_WorldPoints3D::StaticClassInfo(),
                                    &TSClass_World3DObject::StaticClassInfo(),
                                    &TSClass_World3DObjects::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

namespace {

// The cancel of the work: the given one, else that of the calling thread's
// request (never a process-wide flag).
bool TinCancelled(const TTinCancel& Cancel) {
  // A given function decides alone: when it answers false, the request's flag is not asked.
  if (Cancel) return Cancel();
  const std::atomic<bool>* flag = TRequestScope::CurrentCancelFlag();
  return flag && flag->load();
}

// Splits a byte source into lines (ended by CR, LF or CR LF; a last line
// without an end counts too), each cut to MaxChars characters, and hands
// them to Line until it answers false. Next gives the following piece of
// the source, empty at its end.
template <class NextPiece, class OnLine>
void ForEachTinLine(NextPiece&& Next, size_t MaxChars, OnLine&& Line) {
  // The state lives outside the loop over the pieces, so a line, or a CR LF pair, may be split
  // between two pieces and still count as one.
  std::string line;
  bool pendingLine = false;  // characters (or nothing) since the last line end
  bool afterCR = false;
  for (std::string_view piece = Next(); !piece.empty(); piece = Next()) {
    for (const char c : piece) {
      if (c == '\n' && afterCR) {
        afterCR = false;  // the LF of a CR LF
        continue;
      }
      afterCR = false;
      if (c == '\r' || c == '\n') {
        afterCR = c == '\r';
        // Blank lines are handed over too, as an empty string. When Line answers false the rest of
        // the source is dropped, including a last line without an end.
        if (!Line(line)) return;
        line.clear();
        pendingLine = false;
        continue;
      }
      pendingLine = true;
      // Characters past the limit are skipped but the line goes on to its real end, so an overlong
      // line never becomes two and memory stays bounded.
      if (line.size() < MaxChars) line.push_back(c);
    }
  }
  if (pendingLine) (void)Line(line);
}

// Reads a number field with "." as decimal separator.
bool TinNumber(const String& field, double& value) { return !field.empty() && TryStrToFloat(field, value); }

// The number fields of a line (a "D" exponent read as "E").
void TinFields(const std::string& line, Ext_Str::LineFields& fields) {
  String text(line.size(), u' ');
  for (size_t i = 0; i < line.size(); ++i) {
    // Each byte becomes the character of the same code; the cast to unsigned char keeps bytes
    // above 127 from being sign-extended. "1.5D+03" becomes "1.5E+03".
    const char c = line[i];
    text[i] = c == 'D' ? u'E' : char16_t(static_cast<unsigned char>(c));
  }
  Ext_Str::SplitLineFields(text, u'.', fields, false);
}

}  // namespace

// ----------------------------------------------------------------------------- points

void TSClass_WorldPoint3D::InitProperties() {
  inherited::InitProperties();
  for (uint8_t id = 1; id <= 3; ++id) InitProperty<TS_PropertyReal>(id);
}

void TSClass_WorldPoints3D::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_WorldPoint3D>();
}

TSClass_WorldPoint3D* TSClass_WorldPoints3D::Point(int index) const {
  // An index out of range or an item of another class gives nullptr, so callers walking the list
  // test each result.
  TS_Stavix* item = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return item ? item->As<TSClass_WorldPoint3D>() : nullptr;
}

TSClass_WorldPoint3D* TSClass_WorldPoints3D::AddPoint(double X, double Y, double Z) {
  auto* point = static_cast<TSClass_WorldPoint3D*>(AddClassToCollection(TSClass_WorldPoint3D::StaticClassInfo()));
  point->SetX(X);
  point->SetY(Y);
  point->SetZ(Z);
  return point;
}

void TSClass_WorldPoints3D::LoadFromUngenerateTin(const String& FName, TSLU_UngResult0& UngResult,
                                                  const TTinCancel& Cancel) {
  // Binary mode leaves CR and LF as they are in the file; ForEachTinLine does the line splitting.
  // A file that can't be opened throws before ReadTin clears the list, so the old points stay.
  std::ifstream file(ToUtf8(FName), std::ios::binary);
  if (!file) throw EStavixError::CreateResFmt(1686, {FName});
  std::string buffer(64 * 1024, '\0');
  ReadTin([&]() -> std::string_view {
    // A short read at the end of the file puts the stream in a failed state, but gcount still
    // gives the last piece; the next call then answers empty and ends the loop.
    if (!file) return {};
    file.read(buffer.data(), std::streamsize(buffer.size()));
    return std::string_view(buffer.data(), size_t(file.gcount()));
  }, UngResult, Cancel);
}

void TSClass_WorldPoints3D::LoadFromUngenerateTinText(std::string_view Text, TSLU_UngResult0& UngResult,
                                                      const TTinCancel& Cancel) {
  // The whole text is handed over as a single piece, the second call reports the end. An empty
  // text ends the reading at once and leaves the list cleared.
  bool given = false;
  ReadTin([&]() -> std::string_view {
    if (given) return {};
    given = true;
    return Text;
  }, UngResult, Cancel);
}

template <class NextPiece>
void TSClass_WorldPoints3D::ReadTin(NextPiece&& Next, TSLU_UngResult0& UngResult, const TTinCancel& Cancel) {
  // Reading replaces the former points and result, unlike AddFromASCII, which appends.
  FreeAll();
  UngResult = TSLU_UngResult0();
  bool cancelled = false;
  Ext_Str::LineFields fields;
  ForEachTinLine(Next, kTinMaxLineChars, [&](const std::string& line) {
    if (TinCancelled(Cancel)) {
      cancelled = true;
      return false;
    }
    // The count is tested before a point is added, so the list stops growing at kTinMaxPoints + 1
    // points. The extent and PntC are left alone from then on and keep describing the points in
    // the list.
    if (Count() > kTinMaxPoints) {
      UngResult.OverMaxPP = true;
      return true;  // read on without adding
    }
    TinFields(line, fields);
    // Field 0 is the point number and is not checked; the coordinates are fields 1 to 3. A line
    // with fewer than four fields, such as "END", is passed over without an error.
    if (fields[3].empty()) return true;
    double x = 0, y = 0, z = 0;
    // All three numbers must parse before the extent is touched, so a bad line changes neither the
    // extent nor the count.
    if (!TinNumber(fields[1], x) || !TinNumber(fields[2], y) || !TinNumber(fields[3], z)) return true;
    UngResult.MinX = std::min(UngResult.MinX, x);
    UngResult.MaxX = std::max(UngResult.MaxX, x);
    UngResult.MinY = std::min(UngResult.MinY, y);
    UngResult.MaxY = std::max(UngResult.MaxY, y);
    ++UngResult.PntC;
    AddPoint(x, y, z);
    return true;
  });
  // A cancelled reading keeps nothing.
  if (cancelled) FreeAll();
}

// Appends points from lines without a point number: "10.5 20 3" gives X 10.5, Y 20, Z 3. In a
// numbered line the number would be taken as X. Lines with fewer than three fields or an
// unreadable number are skipped.
void TSClass_WorldPoints3D::AddFromASCII(const Ext_Str::StringList& Lines) {
  Ext_Str::LineFields fields;
  for (const String& line : Lines) {
    String text = line.size() > kTinMaxLineChars ? line.substr(0, kTinMaxLineChars) : line;
    for (char16_t& c : text)
      if (c == u'D') c = u'E';
    Ext_Str::SplitLineFields(text, u'.', fields, false);
    if (fields[2].empty()) continue;
    double x = 0, y = 0, z = 0;
    if (!TinNumber(fields[0], x) || !TinNumber(fields[1], y) || !TinNumber(fields[2], z)) continue;
    AddPoint(x, y, z);
  }
}

// Appends to Lines and closes with "END", also for an empty list. The numbered form has the four
// fields ReadTin expects, the form without numbers the three of AddFromASCII.
void TSClass_WorldPoints3D::SaveToUngenerateTin(Ext_Str::StringList& Lines, bool WithPointNumbers) const {
  int n = 0;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_WorldPoint3D* p = Point(i);
    if (!p) continue;
    String line;
    // The number counts written points, not list positions, so a skipped item leaves no gap.
    if (WithPointNumbers) line = IntToStr(int64_t(++n)) + u" ";
    line += Ext_Str::FloatToDotStrFixed(5, p->X()) + u" " + Ext_Str::FloatToDotStrFixed(5, p->Y()) + u" " + Ext_Str::FloatToDotStrFixed(5, p->Z());
    Lines.push_back(std::move(line));
  }
  Lines.push_back(u"END");
}

// ----------------------------------------------------------------------------- 3D objects

void TSClass_World3DObject::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitStavixClass<TSClass_WorldPoints3D>(2);
  InitStavixClass<TSClass_Record>(3);
}

void TSClass_World3DObject::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  GraphicDrawElement = nullptr;
}

TSClass_Record* TSClass_World3DObject::AttributeRecord() const { return GetChild<TSClass_Record>(3); }

void TSClass_World3DObjects::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_World3DObject>();
}

void TSClass_World3DObjects::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Create3DObjects sets these counts again on each run; adding an object through AddObject does
  // not change them.
  PolyLineObjectCount = LineObjectCount = AttrPolyLineObjectCount = AttrLineObjectCount = 0;
}

TSClass_World3DObject* TSClass_World3DObjects::Object(int index) const {
  TS_Stavix* item = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return item ? item->As<TSClass_World3DObject>() : nullptr;
}

TSClass_World3DObject* TSClass_World3DObjects::AddObject(uint8_t ObjectType) {
  auto* object =
      static_cast<TSClass_World3DObject*>(AddClassToCollection(TSClass_World3DObject::StaticClassInfo()));
  object->SetObjectType(ObjectType);
  return object;
}

// ----------------------------------------------------------------------------- line geometry

bool TinCalcWorldVertex(const std::vector<TSectionTinNode>& Nodes, double PX, double PY, double& X, double& Y,
                        double& Z) {
  // Finds the place at distance PX / 100 along the line. With Distanz 0, 10, 20 and PX 1500, a is
  // 15: the sum reaches 30 at node 2, b is 15 - 10 = 5, and the result lies 5 / 20, a quarter, of
  // the way from node 1 to node 2. On false X, Y and Z are not changed.
  if (Nodes.size() < 2) return false;
  const double a = PX / 100;
  // The segment from node k - 1 to node k that holds a, and b, the distance
  // from its first node.
  size_t k = 0;
  double sum = 0, before = 0;
  for (size_t i = 0; i < Nodes.size(); ++i) {
    before = sum;
    // The first node's Distanz is ignored, so the sum starts at 0. For a of 0 or more the test
    // can't succeed at node 0, which lets k == 0 mean "not found" below. The strict comparison
    // also passes over segments of length 0 inside the line.
    sum += i == 0 ? 0 : Nodes[i].Distanz;
    if (sum > a) {
      k = i;
      break;
    }
  }
  double b = 0;
  if (a < 0) {
    k = 1;  // the extension before the first node
    b = a;
  } else if (k == 0) {
    // At or beyond the end: the extension of the last segment.
    k = Nodes.size() - 1;
    // The sum is now the whole length, and taking off the last segment gives the distance of its
    // first node. With Distanz 0, 10, 20 and a = 35, b is 35 - (30 - 20) = 25, and 25 / 20 lies a
    // quarter of the segment beyond the last node.
    b = a - (sum - Nodes[k].Distanz);
  } else {
    b = a - before;
  }
  // Each branch above leaves k at 1 or more, so node k - 1 exists.
  const TSectionTinNode& p = Nodes[k - 1];
  const TSectionTinNode& q = Nodes[k];
  const double length = q.Distanz;
  // The negated test also catches a NaN length. A length of 0 can get here only when the first or
  // last segment is being extended.
  if (!(length > 0) || !std::isfinite(length)) return false;  // two nodes at one place: no direction
  X = p.X + b / length * (q.X - p.X);
  Y = p.Y + b / length * (q.Y - p.Y);
  Z = PY / 100;
  return true;
}

bool TinPagePoint(const TSectionTinProjection& Projection, double D, double Z, int32_t& PageX, int32_t& PageY) {
  // A scale of 0 would be a divisor below. The answer depends on the scales alone, not on the
  // point.
  if (Projection.HorizontalScale == 0 || Projection.ScaleY == 0) return false;
  // With HorizontalScale 10000, D 250 and PaperPosX 1000, the page x is 250 / 1 + 1000 = 1250. The
  // sum saturates instead of overflowing, so callers have to check for extreme results themselves.
  PageX = AddSaturated(RoundHalfEven(D / (Projection.HorizontalScale / 10000)), Projection.PaperPosX);
  // For a positive ScaleY a higher Z gives a smaller page y. With WorldPosY 5000, ScaleY 100 and Z
  // 30 the offset is (50 - 30) / 1 = 20.
  PageY = AddSaturated(RoundHalfEven((Projection.WorldPosY / 100 - Z) / (Projection.ScaleY / 100)),
                       Projection.PaperPosY);
  return true;
}

void TinSectionLineLines(const std::vector<TSectionTinNode>& Nodes, Ext_Str::StringList& Lines) {
  if (Nodes.empty()) return;
  // A temporary list, used only to get the numbered line format of SaveToUngenerateTin.
  auto points = TS_Stavix::CreateRoot<TSClass_WorldPoints3D>();
  double s = 0;
  for (size_t i = 0; i < Nodes.size(); ++i) {
    s += i == 0 ? 0 : Nodes[i].Distanz;
    // The third column is the distance along the line in hundredths, not a height: segment lengths
    // of 12.5 and 10 give 0, 1250 and 2250.
    points->AddPoint(Nodes[i].X, Nodes[i].Y, RoundHalfEvenReal(s * 100));
  }
  points->SaveToUngenerateTin(Lines, true);
}

void TinSaveLines(const String& FName, const Ext_Str::StringList& Lines) {
  // The text is complete before the file is written; each line, the last one too, ends with CR LF.
  std::string text;
  for (const String& line : Lines) text += ToUtf8(line) + "\r\n";
  WriteFileAtomic(ToUtf8(FName), text);
}

// ----------------------------------------------------------------------------- the section's side

namespace {

// The nodes with their own coordinates and the segment lengths of the last
// CalcLenDistanz.
std::vector<TSectionTinNode> TinNodes(const TSClass_Section& Section) {
  std::vector<TSectionTinNode> nodes;
  if (const TSClass_SectionPoints* points = Section.SectionPoints())
    for (int i = 0; i < points->Count(); ++i)
      if (const TSClass_SectionPoint* p = points->Point(i)) nodes.push_back({p->XCoord(), p->YCoord(), p->Distanz});
  return nodes;
}

void CopyAttributes(const TSClass_GraphicElementar& Element, TSClass_World3DObject& Object) {
  const TSClass_GraphicElementAttributes* attributes = Element.GetAttributes();
  const TSClass_Record* from = attributes ? attributes->AttributeRecord() : nullptr;
  // Copies only when both sides have a record; otherwise the new object keeps the record it was
  // created with.
  if (TSClass_Record* to = Object.AttributeRecord(); from && to) to->AssignValues(*from);
}

bool HasAttributes(const TSClass_GraphicElementar& Element) {
  const TSClass_GraphicElementAttributes* attributes = Element.GetAttributes();
  return attributes && !attributes->IsEmpty();
}

}  // namespace

namespace {
// Page coordinates are hundredths of a millimetre: 1 km of paper.
constexpr int64_t kMaxTinPageCoordinate = 100'000'000;
}  // namespace

bool TSClass_Section::LoadTin(const TSClass_ProjectionParams& Projection, const TSClass_WorldPoints3D& Points,
                              TSClass_PolyPoints& PolyPoints) {
  // The lengths must be current before points are projected onto the line.
  CalcLenDistanz();
  TSectionTinProjection projection;
  projection.PaperPosX = Projection.PaperPosX();
  projection.PaperPosY = Projection.PaperPosY();
  projection.WorldPosY = Projection.WorldPosY();
  projection.ScaleY = Projection.ScaleY();
  projection.HorizontalScale = SectionParams() ? SectionParams()->HorizontalScale() : 0;
  // A scale of 0 places nothing (TinPagePoint refuses it).
  // Each point is projected as a temporary object at its coordinates.
  auto probe = TS_Stavix::CreateRoot<TSClass_SectionObject>();
  for (int i = 0; i < Points.Count(); ++i) {
    const TSClass_WorldPoint3D* p = Points.Point(i);
    if (!p) continue;
    probe->SetXCalcCoord(p->X());
    probe->SetYCalcCoord(p->Y());
    if (!CheckBrgVertical(*probe)) continue;
    const double d = CalcAbstand(spt_projection, probe->LineSection(), probe->XICoord(), probe->YICoord(), String(), -1);
    int32_t x = 0, y = 0;
    // Leaves the loop instead of skipping the point, because a scale of 0 fails for every point
    // alike.
    if (!TinPagePoint(projection, d, p->Z(), x, y)) break;
    // a point that would lie kilometres off the page is left out (its
    // coordinates were saturated and would overflow the element's extent)
    if (std::abs(int64_t(x)) > kMaxTinPageCoordinate || std::abs(int64_t(y)) > kMaxTinPageCoordinate) continue;
    PolyPoints.AddSimplePoint(x, y);
  }
  // PolyPoints is not cleared here, so points it already held count as well.
  return PolyPoints.Count() > 0;
}

bool TSClass_Section::CalcWorldVertex(double PX, double PY, double& X, double& Y, double& Z) {
  // Works with the lengths of the last CalcLenDistanz and doesn't renew them, so that call has to
  // come first once points have moved.
  return TinCalcWorldVertex(TinNodes(*this), PX, PY, X, Y, Z);
}

void TSClass_Section::Create3DObjects(const std::vector<TSClass_GraphicElementar*>& Elements,
                                      TSClass_World3DObjects& Objects) {
  // The counts start anew but the list is not cleared, so they match the list only when it comes
  // in empty. With fewer than two section points there is no direction to follow, and the counts
  // stay 0.
  Objects.PolyLineObjectCount = Objects.LineObjectCount = 0;
  Objects.AttrPolyLineObjectCount = Objects.AttrLineObjectCount = 0;
  if (!SectionPoints() || SectionPoints()->Count() < 2) return;
  CalcLenDistanz();
  // Copied once for all elements; the section's points must not change during the loop.
  const std::vector<TSectionTinNode> nodes = TinNodes(*this);
  for (TSClass_GraphicElementar* e : Elements) {
    if (!e) continue;
    if (auto* poly = e->As<TSClass_DrawPolyLine>()) {
      TSClass_PolyPoints* points = poly->PolyPoints();
      if (!points || points->Count() <= 1) continue;
      poly->ATTRIBUTES_CheckType();
      const bool closed = poly->IsClosed();
      const bool attributed = HasAttributes(*poly);
      TSClass_World3DObject* object = Objects.AddObject(closed ? SLOT_EPolyLine : SLOT_ELine);
      object->GraphicDrawElement = poly;
      if (closed) {
        ++Objects.PolyLineObjectCount;
        if (attributed) ++Objects.AttrPolyLineObjectCount;
      } else {
        ++Objects.LineObjectCount;
        if (attributed) ++Objects.AttrLineObjectCount;
      }
      for (int i = 0; i < points->Count(); ++i) {
        const TSClass_PolyPoint* point = points->PointAt(i);
        double x = 0, y = 0, z = 0;
        // Points that can't be placed are left out, so the object may hold fewer points than the
        // polyline.
        if (point && TinCalcWorldVertex(nodes, point->RX(), point->RY(), x, y, z))
          object->WorldPoints3D()->AddPoint(x, y, z);
      }
      CopyAttributes(*poly, *object);
    } else if (auto* line = e->As<TSClass_DrawLine>()) {
      const TSClass_GraphicBasic* b = line->Basic();
      double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
      // The start is placed before the object is added, so a line whose start fails leaves neither
      // an object nor a count.
      if (!b || !TinCalcWorldVertex(nodes, b->RXPos(), b->RYPos(), x1, y1, z1)) continue;
      TSClass_World3DObject* object = Objects.AddObject(SLOT_ELine);
      object->GraphicDrawElement = line;
      object->WorldPoints3D()->AddPoint(x1, y1, z1);
      // The end is the start plus the extent of the element. If it can't be placed, the object
      // keeps the start point only.
      if (TinCalcWorldVertex(nodes, b->RXPos() + b->RXWide(), b->RYPos() + b->RYWide(), x2, y2, z2))
        object->WorldPoints3D()->AddPoint(x2, y2, z2);
      ++Objects.LineObjectCount;
      if (HasAttributes(*line)) ++Objects.AttrLineObjectCount;
      CopyAttributes(*line, *object);
    }
  }
}

void TSClass_Section::SaveSectionLineAsUngenerateTin(const String& FName) {
  // Without points nothing is written, and an existing file of that name stays as it is.
  if (!SectionPoints() || SectionPoints()->Count() == 0) return;
  CalcLenDistanz();
  Ext_Str::StringList lines;
  TinSectionLineLines(TinNodes(*this), lines);
  TinSaveLines(FName, lines);
}

}  // namespace stavix
