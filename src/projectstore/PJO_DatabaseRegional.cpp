// Regional services of the project database: the terrain height and the
// cadastral district at a point through statements the installation
// configures, and the entry to the geothermal profile of a point.
#include <cmath>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/Variant.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/SDO_BAS.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

constexpr uint16_t kMsgMissingIniEntry = 5607;  // "Missing entry in the Stavix.ini : %s"
constexpr uint16_t kMsgError = 2787;            // "Error"
constexpr uint16_t kMsgUnknown = 2893;          // "unknown"
constexpr uint16_t kMsgNoDistrict = 9137;
constexpr uint16_t kMsgHeightCodeFirst = 9149;  // -2001 ... -2006: 9149 ... 9154
// Stands for "no row" and for a value that is no finite number. It lies in the range of the error
// codes, so ZURUV_GetHoehe reports it like a code returned by the statement.
constexpr double kHeightNoRow = -2001;

// The configured statement; 5607 naming the entry when it is empty.
String ZURUV_Statement(const char16_t* entry) {
  const TSClass_StavixConfig* config = StavixConfig();
  const TSClass_StavixConfigSpecialFunctions* f = config ? config->GetConfigSpecialFunctions() : nullptr;
  // A missing configuration or section ends in the same error as an empty entry. Any name other
  // than ZURUVGetHoehe selects the ZURUVGetGemarkung statement.
  const String statement = !f ? String()
                           : String(entry) == u"ZURUVGetHoehe" ? f->ZURUVGetHoehe
                                                               : f->ZURUVGetGemarkung;
  if (Ext_Str::Trim(statement).empty()) throw EStavixError::CreateResFmt(kMsgMissingIniEntry, {String(entry)});
  return statement;
}

// A coordinate as the statement binds it: a finite number.
String ZURUV_Coordinate(const String& text) {
  // Both decimal signs are accepted: "4512,5" and "4512.5" give the same value.
  const String plain = Ext_Str::Trim(Ext_Str::ReplaceChar(text, u',', u'.'));
  const double value = Ext_Str::StrToFloatStrict(plain);
  if (!std::isfinite(value)) throw EConvertError(u"'" + text + u"' is no finite coordinate");
  return Ext_Str::FloatToDotStrGeneral(value);
}

}  // namespace

// Turns the configured text into a statement with two bound values: the first %s takes x, the
// second y, so the statement must name them in that order. A doubled %% becomes a single percent
// sign.
TSDO_SQLCondition TPJO_Database::ZURUV_BindStatement(const String& statement, const String& x, const String& y) {
  const String values[2] = {ZURUV_Coordinate(x), ZURUV_Coordinate(y)};
  TSDO_SQLCondition bound;
  String text;
  int used = 0;
  for (size_t i = 0; i < statement.size(); ++i) {
    const char16_t c = statement[i];
    if (c != u'%') {
      text += c;
      continue;
    }
    // A percent sign at the very end is followed by a null character here and so ends in the error
    // below, as does a third %s.
    const char16_t next = i + 1 < statement.size() ? statement[i + 1] : u'\0';
    if (next == u'%') {
      text += u'%';
      ++i;
    } else if ((next == u's' || next == u'S') && used < 2) {
      bound.Text(text).Value(values[used++], TStavixFieldType::stavft_Double);
      // The text collected so far has been handed over in front of the value; without clearing, it
      // would appear again before the next one.
      text.clear();
      ++i;
    } else {
      throw EStavixError::CreateStr(u"The configured statement holds a format item other than two \"%s\": " +
                                    statement);
    }
  }
  if (used < 2)
    throw EStavixError::CreateStr(u"The configured statement needs two \"%s\" for the coordinates: " + statement);
  if (!text.empty()) bound.Text(text);
  return bound;
}

namespace {

// The first value of the first row of the statement; false without a row.
bool ZURUV_FirstValue(TPJO_Database& db, const TSDO_SQLCondition& statement, String& value) {
  StavixPtr<TSClass_Table> table = TS_Stavix::CreateRoot<TSClass_Table>();
  db.ReadBoundStatement(statement, *table, TReadTableContentOptions{});
  if (table->RecordCount() == 0 || table->FieldDefs()->Count() == 0) return false;
  value = table->GetRecord(0)->GetValue(0);
  return true;
}

}  // namespace

// Gives the height to two decimals. Results below -2000 are error codes: they are returned as they
// are with errorMessage filled, so callers must test the message before using the number. A
// missing statement or a bad coordinate throws instead.
double TPJO_Database::ZURUV_GetHoehe(const String& x, const String& y, String& errorMessage) {
  errorMessage.clear();
  const TSDO_SQLCondition statement = ZURUV_BindStatement(ZURUV_Statement(u"ZURUVGetHoehe"), x, y);
  String value;
  double height = kHeightNoRow;
  if (ZURUV_FirstValue(*this, statement, value)) {
    const String plain = Ext_Str::Trim(Ext_Str::ReplaceChar(value, u',', u'.'));
    double read = 0;
    // 123.456 becomes 123.46.
    height = TryStrToFloat(plain, read) && std::isfinite(read) ? std::round(read * 100.0) / 100.0 : kHeightNoRow;
  }
  if (height < -2000) {
    const int code = int(std::lround(height));
    // Code -2003 gives message 9149 + 2 = 9151. Codes outside -2001 to -2006, such as -2010, give
    // the text for "unknown".
    const uint16_t message = code <= -2001 && code >= -2006 ? uint16_t(kMsgHeightCodeFirst + (-2001 - code))
                                                            : kMsgUnknown;
    errorMessage = GetMessage(kMsgError) + u":" + IntToStr(code) + u": " + GetMessage(message);
  }
  return height;
}

String TPJO_Database::ZURUV_GetGemarkung(const String& x, const String& y) {
  const TSDO_SQLCondition statement = ZURUV_BindStatement(ZURUV_Statement(u"ZURUVGetGemarkung"), x, y);
  String value;
  // Unlike the height, a missing row is an exception here, as there is no error text to fill. An
  // empty value in an existing row is returned as it is.
  if (!ZURUV_FirstValue(*this, statement, value)) throw EStavixError::CreateRes(kMsgNoDistrict);
  return value;
}

// One calculation for the whole process, assigned through this reference. Until then
// VOZE_CalculateGeothermic throws.
TPJO_Database::TVOZECalculation& TPJO_Database::VOZE_Calculation() {
  static TVOZECalculation calculation;
  return calculation;
}

void TPJO_Database::VOZE_CalculateGeothermic(const TS_Stavix& parameters, TPJO_LocationObject& destination) {
  const TVOZECalculation& calculation = VOZE_Calculation();
  if (!calculation) throw EStavixError::CreateResFmt(kMsgMissingIniEntry, {String(u"VOZE_CalculateGeothermic")});
  calculation(*this, parameters, destination);
}

}  // namespace stavix
