// Small text, number, date, unit and key routines used everywhere in the
// system. All routines are plain functions without state of their own.
//
// Numbers and dates are written with a private settings object
// (TLocaleSettings), never with the process locale: a routine that needs the
// user's separators or formats takes the settings as its last argument and
// falls back to the process-wide defaults (point as decimal separator,
// DD.MM.YYYY dates), which are fixed at start-up and only read afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

// The run-time library's conversion error (a text that is no number, date
// or time).
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const String& msg) : std::runtime_error(ToUtf8(msg)), message_(msg) {}
  const String& Message() const { return message_; }

 private:
  String message_;
};

namespace Ext_Str {

// An ordered list of texts with access to name=value lines (the name is the
// text before the first "="; names compare ignoring the case of ASCII letters).
using StringList = std::vector<String>;

// The user's number and date forms, private to a call or a worker.
struct TLocaleSettings {
  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';
  char16_t DateSeparator = u'.';
  char16_t TimeSeparator = u':';
  char16_t ListSeparator = u';';
  String ShortDateFormat = u"dd.mm.yyyy";
  String LongDateFormat = u"dddd, d. mmmm yyyy";
  String ShortTimeFormat = u"hh:nn";
  String LongTimeFormat = u"hh:nn:ss";
  String TimeAMString = u"AM";
  String TimePMString = u"PM";
  std::array<String, 12> ShortMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                         u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  std::array<String, 12> LongMonthNames{u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                        u"July",    u"August",   u"September", u"October", u"November", u"December"};
  std::array<String, 7> ShortDayNames{u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  std::array<String, 7> LongDayNames{u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday",
                                     u"Saturday"};
  int TwoDigitYearCenturyWindow = 50;
  // Display order of the date parts (0 day, 1 month, 2 year) and the pattern
  // in that order, as InitDateOrder derives them from ShortDateFormat.
  std::array<int, 3> DateOrder{0, 1, 2};
  String DateOrderPattern = u"DD/MM/YYYY";
};

// The process-wide defaults (date order already derived). Read-only.
const TLocaleSettings& DefaultLocaleSettings();

// Upper-casing of letters by the user's locale (Latin, Greek, Cyrillic).
String UpperCaseLocale(StringView s);
String LowerCaseLocale(StringView s);
char16_t UpperCharLocale(char16_t c);
char16_t LowerCharLocale(char16_t c);
// Delphi-like Trim: blanks and control characters (<= U+0020).
String Trim(StringView s);
String TrimRight(StringView s);
String TrimLeft(StringView s);

// ======================================================= text and tokens

char16_t FirstChar(StringView text);
char16_t FirstCharUpper(StringView text);
char16_t LastChar(StringView text);
bool CharInSet(char16_t c, const char16_t* chars, int highIndex);
int CountChar(StringView text, char16_t c);
int CountSubstring(StringView text, StringView sub, bool ignoreCase);
bool ContainsText(StringView sub, StringView text);

String LeftStr(StringView text, int n);
String TextBeforeChar(StringView text, char16_t c, bool wholeIfMissing);
String TextAfterChar(StringView text, char16_t c, bool wholeIfMissing);
String TextBeforeSubstring(StringView text, StringView sub, bool caseSensitive);
String TextAfterSubstring(StringView text, StringView sub, bool caseSensitive);
String TextAfterLastDot(StringView text);
String TextBetween(StringView text, StringView startMarker, StringView endMarker, bool trimWhole);
String ExtractBracketed(StringView text, char16_t open, char16_t close);
int BracketedInt(StringView text, char16_t open, char16_t close);
String TextBeforeDelimiterOrTab(StringView text, char16_t delimiter, bool firstOccurrence);
String SplitTabValue(StringView text, int& number);
void SplitAtSign(String& text, String& suffix);
String TruncateWithEllipsis(StringView text, int n);
String WrapLines(StringView text, int width);

String TrimRightChars(StringView text, const char16_t* chars, int highIndex);
String TrimLeftChars(StringView text, const char16_t* chars, int highIndex);
String TrimRightChar(StringView text, char16_t c);
String TrimLeftChar(StringView text, char16_t c);
String PadLeft(StringView text, char16_t c, int width);
String RepeatChar(char16_t c, int n);
String UpperFirstChar(StringView text);
String LowerFirstChar(StringView text);

String ReplaceChar(StringView text, char16_t oldChar, char16_t newChar);
String ReplaceChars(StringView text, const char16_t* chars, int highIndex, char16_t newChar);
String ReplaceAll(StringView text, StringView pattern, StringView replacement);
String ReplaceAllText(StringView text, StringView pattern, StringView replacement);
String RemoveChars(StringView text);
String SpaceAfterSeparators(StringView text);
// Every character of the format that is one of ",;-+():" removed from the text.
String RemoveListedSeparators(StringView text, StringView format);
String AppendSuffixOrMacron(StringView text, StringView suffix);
String AppendCharIfMissing(StringView text, char16_t c);
String AppendIfNotEmpty(StringView text, StringView separator);
String ConcatWithSeparator(StringView text1, StringView separator, StringView text2);
String AppendBracketed(StringView text, StringView value);
String AppendBracketedWide(StringView text, StringView value);
String AppendPositiveInt(StringView text, int64_t n);

String InParentheses(StringView text);
String InBrackets(StringView text);
String InDollars(StringView text);
String QuoteWith(StringView text, char16_t quote);
String DoubleQuoted(StringView text);
String StripQuoteChar(StringView text, char16_t quote);
String StripQuotes(StringView text);
String JSONEscape(StringView text);
String HTMLEncodeUmlauts(StringView text);
String ToSafeFileName(StringView text);
String ToDXFName(StringView name);
String ColorToHTML(uint32_t color);
uint32_t AlphaColorToColor(uint32_t alphaColor);
String NewGUIDString();

int SplitText(StringView text, const char16_t* delimiters, int highIndex, bool trim, bool skipEmpty,
              StringList& list);
int SplitByChar(StringView text, char16_t delimiter, StringList& list, bool trim, bool skipEmpty);
void AddSplitText(StringList& list, StringView text, char16_t delimiter, bool trim, bool skipEmpty);
bool SplitLines(StringView text, StringList* list);
void SplitPrefixes(StringView text, char16_t delimiter, StringList& list);
String GetDelimitedField(StringView text, char16_t delimiter, int index);
String SetDelimitedField(StringView text, StringView value, char16_t delimiter, int index);
String JoinNonEmpty(const StringList& list, StringView separator);
constexpr int kLineFieldCount = 160;
using LineFields = std::array<String, kLineFieldCount>;
void SplitLineFields(StringView line, char16_t decimalChar, LineFields& fields, bool listSeparatorMode,
                     const TLocaleSettings& ls = DefaultLocaleSettings());

// name=value lines
int IndexOfName(const StringList& list, StringView name);
String GetValue(const StringList& list, StringView name);
void SetNameValue(StringList& list, StringView name, StringView value);
void AddNameValue(StringList& list, StringView name, StringView value);
void DeleteNameLines(StringList& list, StringView name);
void ReduceToValues(StringList& list);
bool ValueIsTrue(const StringList& list, StringView name, bool defaultValue);
bool ValueIsNotFalse(const StringList& list, StringView name, bool defaultValue);
bool ValueIsFalse(const StringList& list, StringView name);
String GetDelimitedNameValue(StringView text, StringView name, char16_t delimiter);
String SetDelimitedNameValue(StringView text, StringView name, StringView value, char16_t delimiter);

int IndexOfStr(const StringList& list, StringView text);
int IndexOfNameBeforeBracket(const StringList& list, StringView name, bool caseSensitive);
int IndexOfBracketedText(const StringList& list, StringView text);
int IndexOfTabValue(const StringList& list, StringView text);
int IndexOfWildcardMatch(const StringList& list, StringView pattern, bool caseSensitive);
void ReverseList(StringList& list);
// Sorted, case-sensitive, ignores added duplicates.
std::set<String> CreateSortedList();
int CompareTextPrefix(StringView text1, StringView text2, int n);
Bytes ListToByteArray(const StringList& list);

bool MatchesPattern(StringView text, StringView pattern, char16_t anyRun, bool caseSensitive, char16_t single);
bool MatchesWildcard(StringView text, StringView pattern, bool caseSensitive);
bool MatchesAnyLikePattern(StringView items, const StringList& patterns);
int LevenshteinDistance(StringView text1, StringView text2);
uint32_t StringHash(StringView text);

// Text files: the text as the lines of a list (each line ended by CR LF).
String LoadTextFile(const String& fileName);
void SaveTextFile(const String& fileName, StringView text);
String LoadUTF8TextFile(const String& fileName);
void SaveUTF8TextFile(const String& fileName, StringView text);
std::string WideToCodePage(StringView text, uint16_t codePage);
String CodePageToWide(std::string_view bytes, uint16_t codePage);
String AnsiToWide(std::string_view bytes, bool cyrillic);
String GetWindowsUserName();
String GetWindowsUserNameUpper();
double GetScreenScaleFactor();
void ProcessMessages();
// Hook through which the main loop lets pending events run (set at start-up).
void SetProcessMessagesHook(void (*hook)());
constexpr int kCursorDefault = 0;
constexpr int kCursorWait = 3426;
int ScreenCursor();
void BeginWaitCursor();
void EndWaitCursor();
String GetNotInListMessage(bool helpKey);

// ======================================================= macros and query texts

bool IsDollarMacro(StringView text);
bool ParseMacroReference(StringView macro, String& name, String& leadingOptions, bool& percent, String& condition,
                         String& unitSuffix, String& trailingOptions);
void CollectMacroNames(StringView text, StringList& names, StringList* prefixes, bool keepQualified,
                       bool withDollars, bool parse);
void ExtractMacroNames(StringView text, StringList& names);
void AddMacroNames(StringView text, StringList& list, bool parse);
void ExtractFieldNamesUpper(StringView text, StringList& list);
void ExtractDataTypeCodes(StringView text, StringList& list);
String FillMacrosFromList(StringView text, const StringList& values);

int QueryParamKind(StringView text);
// Text values are quoted with embedded quotes doubled; a numeric value must
// be a number text (EConvertError otherwise).
String ReplaceQueryParam(StringView text, int kind, StringView value);
int SkipBlanksTo(StringView text, int start, char16_t c);
bool ReadQuotedToken(StringView text, int start, int& endPos, String& token);
bool ReadValueList(StringView text, int start, int& endPos, StringList& list);
void QuotedValuesToList(StringView text, StringList& list);
void SplitQuotedParts(StringView text, String& quoted, String& rest);
void ParseInTreeList(StringView text, StringList& list);

String ReplaceDuMacro(StringView text, int mode);
bool SplitFunctionCall(StringView text, String& name, String& arguments);
int CellValueKind(int fieldTypeFlag);
String NormalizeValueText(StringView text, int kind, const TLocaleSettings& ls = DefaultLocaleSettings());
// Number kinds must be number texts (EConvertError otherwise); texts are
// quoted with embedded quotes doubled.
String ValueToSQLLiteral(StringView text, int kind, bool emptyAsNothing);
String ParsmpidFilter(int64_t number);
String PointWindowCondition(StringView field1, StringView field2, double value1, double value2, double tolerance);

// ======================================================= numbers

constexpr int kDUPlusSign = 1;
constexpr int kDUFromBase = 2;
constexpr int kDUUnformatted = 4;
constexpr int kDUAbsolute = 8;
constexpr int kDUAngle = 16;

String FloatToDotStr(double value);
String FloatToLocalStr(double value, const TLocaleSettings& ls = DefaultLocaleSettings());
String FloatToDotStrFixed(int decimals, double value);
String FloatToLocalStrFixed(int decimals, double value, const TLocaleSettings& ls = DefaultLocaleSettings());
String FloatToDotStrGeneral(double value);
String FloatToLocalStrGeneral(double value, const TLocaleSettings& ls = DefaultLocaleSettings());
String FloatToDotStrExponent(double value);
String FloatToLocalStrExponent(double value, const TLocaleSettings& ls = DefaultLocaleSettings());
String FloatToThousandsStr(int decimals, double value, const TLocaleSettings& ls = DefaultLocaleSettings());
String ExpandExponent(StringView text, const TLocaleSettings& ls = DefaultLocaleSettings());
String DotToDecimalSeparator(StringView text, const TLocaleSettings& ls = DefaultLocaleSettings());
String DecimalSeparatorToDot(StringView text, const TLocaleSettings& ls = DefaultLocaleSettings());
String IntToStrZeroPad(int64_t value, int width);
String BoolToDigit(bool value);
String FormatByteSize(bool shortNames, int64_t count, const TLocaleSettings& ls = DefaultLocaleSettings());

double TextToFloat(StringView text);
double TextToFloatCheck(StringView text, bool& success);
bool IsNumericText(StringView text);
bool IsFloatText(StringView text, const TLocaleSettings& ls = DefaultLocaleSettings());
double StrToFloatStrict(StringView text);  // EConvertError
int32_t TextToInt(StringView text);
bool IsIntText(StringView text);
// Reads the platform's integer syntax; false when it is no 32-bit integer.
bool TryTextToInt(StringView text, int32_t& value);
int32_t HexToInt(StringView text);
void CountDigits(StringView text, int& before, int& after);
int CountSignificantDecimals(StringView text);

bool SameNumericText(StringView text1, StringView text2);
bool SameNumberStrict(StringView text1, StringView text2);
bool NumberTextEquals(StringView text, double value);
bool IsMissingValueCode(StringView text);
bool CompareNumberTexts(StringView text1, StringView text2, StringView op);
bool EvaluateComparison(StringView expression, StringView name, double value);
bool AllCharsInSet(StringView text, const char16_t* chars, int highIndex);

void ParseDisplayUnit(StringView spec, int& digits, int& decimals, double& factor, int& flags);
void ParseDisplayUnitDecimals(StringView spec, int& decimals, int& flags, double& factor);
String FormatWithDisplayUnit(StringView text, StringView spec, double baseValue,
                             const TLocaleSettings& ls = DefaultLocaleSettings());
String FormatNumberText(StringView text, int decimals, int flags, double factor, double baseValue,
                        const TLocaleSettings& ls = DefaultLocaleSettings());
String FormatDecimals(StringView text, int decimals, const TLocaleSettings& ls = DefaultLocaleSettings());
String FormatQualifiedNumber(StringView text, int decimals, bool plus);
String RemoveTrailingDecimalZeros(StringView text, char16_t separator);
String ApplyCutDec(StringView text, StringView format, const TLocaleSettings& ls = DefaultLocaleSettings());
String ApplyNumberFormat(StringView text, StringView format, double baseValue,
                         const TLocaleSettings& ls = DefaultLocaleSettings());

// ======================================================= dates and times
// Date-time values are days since 30.12.1899, the time as the fraction.

bool TryEncodeDate(int year, int month, int day, double& date);
bool TryEncodeTime(int hour, int minute, int second, int msec, double& time);
void DecodeDate(double date, int& year, int& month, int& day);
void DecodeTime(double dt, int& hour, int& minute, int& second, int& msec);
// The platform's date-time formatting (d, m, y, h, n, s, z, t, c, am/pm, "/", ":", quoted text).
String FormatDateTime(StringView format, double dt, const TLocaleSettings& ls = DefaultLocaleSettings());
// The platform's date and time reading with the settings' order and separators.
bool TryStrToDate(StringView text, double& date, const TLocaleSettings& ls = DefaultLocaleSettings());
bool TryStrToTime(StringView text, double& time, const TLocaleSettings& ls = DefaultLocaleSettings());
double NowDateTime();

void InitDateOrder(TLocaleSettings& ls);
String DateToOrderedStr(double date, const TLocaleSettings& ls = DefaultLocaleSettings());
String DMYToOrderedStr(StringView text, const TLocaleSettings& ls = DefaultLocaleSettings());
String DateTimeToOrderedStr(double dt, const TLocaleSettings& ls = DefaultLocaleSettings());
String DMYDateTimeToOrderedStr(StringView text, bool longTime, const TLocaleSettings& ls = DefaultLocaleSettings());
double OrderedStrToDate(StringView text, const TLocaleSettings& ls = DefaultLocaleSettings());
String OrderedStrToDMYStr(StringView text, const TLocaleSettings& ls = DefaultLocaleSettings());
String OrderedDateTimeToDMYStr(StringView text, const TLocaleSettings& ls = DefaultLocaleSettings());

String DateToDMYStr(double date);
String DateTimeToDMYStrShort(double dt);
String DateTimeToDMYStr(double dt);
String DateTimeToISOStr(double dt);
String TimeToHMStr(double time);
String TimeToHMSZStr(double time);
String TimeToLogStr(double dt);
double DMYStrToDate(StringView text);
double MDYStrToDate(StringView text);
double DMYStrToDateTime(StringView text);  // EConvertError for an invalid combination
double HMSStrToTime(StringView text);      // EConvertError for an invalid combination
String CompactDateToDMY(StringView text);
String DMYToSortableDateTime(StringView dmy, StringView time);
String NormalizeDateText(StringView text, const TLocaleSettings& ls = DefaultLocaleSettings());
String NormalizeDateTimeText(StringView text, const TLocaleSettings& ls = DefaultLocaleSettings());

String DateToSQLStr(bool quote, double date);
double SQLStrToDate(StringView text);
String ReformatDateText(StringView text, StringView format, const TLocaleSettings& ls = DefaultLocaleSettings());
String FormatDMYDateTimeText(StringView text, StringView format, const TLocaleSettings& ls = DefaultLocaleSettings());
String FormatDateText(StringView text, StringView format, const TLocaleSettings& ls = DefaultLocaleSettings());
String FormatTimeText(StringView text, StringView format, const TLocaleSettings& ls = DefaultLocaleSettings());
double StrToDateByPattern(StringView text, StringView pattern, char16_t separator,
                          const TLocaleSettings& ls = DefaultLocaleSettings());  // EConvertError
String ReformatDateByPattern(StringView text, StringView pattern, char16_t separator,
                             const TLocaleSettings& ls = DefaultLocaleSettings());
char16_t DateSeparatorOfPattern(StringView pattern);
String DateTextByPattern(StringView text, StringView pattern, const TLocaleSettings& ls = DefaultLocaleSettings());
String ReformatDateTimeText(StringView text, StringView pattern, bool withTime,
                            const TLocaleSettings& ls = DefaultLocaleSettings());
double ISOStrToDateTime(StringView text, bool& isDate);

bool IsValidDMYDate(StringView text);
bool IsValidTimeText(StringView text);
bool IsValidDMYDateTime(StringView text);

double TruncateToMinutes(double dt);
double AddHMTextToDate(StringView hm, double date);
void YearMonthFromStartMonth(int startMonth, double date, int& year, int& month);
int64_t SecondsBetween(double dt1, double dt2);
String SecondsToDurationText(int64_t seconds);
String DurationText(double dt1, double dt2);

// ======================================================= units, codes and keys

// Unit codes: index into the unit table.
constexpr int kUnitCount = 21;
String UnitName(int code);
void ParseUnitSpec(StringView unitText, int& code, int& digits, int& decimals);
void ParseUnitPair(StringView spec, int& code1, int& code2, int& digits1, int& decimals1, int& digits2,
                   int& decimals2);
int UnitConversionMode(bool firstImperial, bool secondImperial, int conversionType);
bool ConvertUnitValue(double& value, StringView spec, int mode, int defaultDecimals1, int defaultDecimals2);
String LocalizeLengthUnit(StringView unitName, int languageCode);

bool IsFullTextLayerType(StringView code);
bool IsLayerStandardObjectType(StringView code);
bool IsLayerTemplatePair(StringView code, StringView code2);
bool IsDaboObjectType(StringView code);
bool ParseMunsellColorCode(StringView code, bool& complete);
bool SplitPrefixAndNumber(StringView key, String& prefix, int& number);
String BuildPaddedKey(StringView prefix, int number, StringView type, int number2);
String InvTypeFromInvID(StringView invID);
void SplitTrailingDigit(StringView code, int lowDigit, int highDigit, String& codeOut, int& digit);
String IntToBase35(int64_t value);
String NewTimeKey();
String NextUniqueTimeKey(String& previousKey);
int GWaterSignWidth(int drawingType);
int GWaterSignHeight(int drawingType);

// Reversible obfuscation of stored passwords and portal link parameters.
// They hide a value from casual reading only; decoded values must never be
// logged. Decoding raises EStavixError "ISERR:RDS" for a malformed text.
String EncodeStoredPassword(StringView password);
String DecodeStoredPassword(StringView stored);
String EncodeLinkParam(StringView text);
String DecodeLinkParam(StringView encoded);
// The text begins with the marker that every encoded link parameter carries.
bool HasLinkParamMarker(StringView text);

// Sets the process-wide help key (virtual key code, F1 = 112).
void SetHelpKeyVirtualCode(int code);

}  // namespace Ext_Str
}  // namespace stavix
