// The statements of the location register operations of a project database
// and the values a location object gives for its register row.
//
// Every value a statement compares with (project id, inventory id, names,
// numbers, coordinates) is bound as a parameter; table and column names are
// checked before they enter the text.
#pragma once

#include <cstdint>
#include <vector>

#include "projectstore/SDO_BAS.h"

namespace stavix {

class TSDODatabase;

// Message ids of the register operations' own errors.
inline constexpr uint16_t kLocRegMsgFromText = 60343;  // "The text '%s' is no table name and no register join."

// A select whose WHERE condition carries its values apart from the text.
struct TPJO_BoundSelect {
  String Select;  // "SELECT ... FROM ..." without WHERE
  TSDO_SQLCondition Where;
  // The statement as it is sent: the values as parameters ":P<n>".
  String Text() const;
};

// The values of a location object that its register row holds, as texts.
struct TPJO_LocRegObjectData {
  String ProjectID;
  int32_t LocationID = 0;
  String ObjectType;
  String InvID;
  int32_t RegOptions = 0;
  String XCoord, YCoord, ZCoordB, ZCoordE;
  String ShortName, LongName;
  String CreateDate;  // YYYYMMDD
  String EPSG;
};

// The kinds of the archive and registration-number checks.
enum class TPJO_ArchiveCheck : uint8_t { NextARNUM, HasARNUM, HasENWNR };

// The batch size of register reads for lists of inventory ids.
inline constexpr int kLocRegIdBatch = 50;

// The condition "(<prefix>INVID = ?) OR (<prefix>INVID = ?) ..." of the ids.
TSDO_SQLCondition PJO_InvIDsCondition(const std::vector<String>& invIDs, const String& columnPrefix);

// The select of the archive or registration-number check of the head table
// (descriptor without pool and prefix): textValue1/textValue2 are the map
// sheet and archive subject, or the registration number (textValue2 unused);
// number is the archive number or the running number.
TPJO_BoundSelect PJO_SQLArchiveCheck(const TSDODatabase& db, TPJO_ArchiveCheck kind, const String& headTable,
                                     const String& invID, const String& textValue1, const String& textValue2,
                                     int32_t number);

// The select of the other locations with the coordinates.
TPJO_BoundSelect PJO_SQLDuplicateCoordinates(const TSDODatabase& db, const String& invID, double x, double y);

// The field list, FROM text and inventory-id column prefix of the name read
// of sub-objects from one sub-register ("FILREG" or "PRBREG").
void PJO_SubRegisterNameRead(const TSDODatabase& db, const String& subRegister, String& fieldList, String& fromText,
                             String& columnPrefix);

// True when the text is a table name or a join of two tables on project and
// location as the database layer writes it.
bool PJO_IsRegisterFromText(const String& fromText);

}  // namespace stavix
