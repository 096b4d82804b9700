// Date and time helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"

using namespace stavix;
using namespace stavix::Ext_Str;

namespace {

// Dates are day numbers counted from 30.12.1899, the date that the value 0 prints as in the table
// below, so 44189 means that many days after it.
constexpr double kXmas2020 = 44189;  // 24.12.2020

// The check inside is non-fatal: if a date is refused, the test is marked failed but goes on with
// whatever r holds, which starts at 0.
double D(int y, int m, int d) {
  double r = 0;
  EXPECT_TRUE(TryEncodeDate(y, m, d, r));
  return r;
}

// The result is a fraction of a day, so 10:30 is 10.5 / 24 = 0.4375. It can be added to a day
// number from D() as long as that number is not negative; for earlier dates it has to be
// subtracted.
double T(int h, int n, int s, int ms) {
  double r = 0;
  EXPECT_TRUE(TryEncodeTime(h, n, s, ms, r));
  return r;
}

// InitDateOrder has to come last, because it works out DateOrder and DateOrderPattern from the
// ShortDateFormat set before it.
TLocaleSettings UsSettings() {
  TLocaleSettings s;
  s.ShortDateFormat = u"M/d/yyyy";
  s.DateSeparator = u'/';
  InitDateOrder(s);
  return s;
}

// The call is stored as a function and not as a result, so it runs inside the checking loop, where
// a mismatch is reported together with its label.
struct DateCase {
  const char* what;
  std::function<String()> got;
  String want;
};

}  // namespace

// Zero and bad input differ by function. Day 0 gives empty text as a date but 30.12.1899 as a
// date-time. ReformatDateText keeps empty text empty, yet turns the impossible 31.02.2020 into day
// 0 and so into 18991230. Two-digit years land in different centuries: 99 becomes 1999 and 05
// becomes 2005.
TEST(ExtStrDates, StorageFormsTable) {
  EXPECT_EQ(D(2020, 12, 24), kXmas2020);
  // Day, month, hour, minute and second are all different single digits, so a lost leading zero or
  // two swapped fields would change the expected text.
  const double dt = D(2021, 3, 5) + T(7, 8, 9, 10);
  // Some entries capture dt by reference. That holds because they are called before this test
  // returns; they must not outlive it.
  const std::vector<DateCase> cases = {
      {"dmy of 0 is empty", [] { return DateToDMYStr(0); }, u""},
      {"dmy", [] { return DateToDMYStr(kXmas2020); }, u"24.12.2020"},
      {"date-time of 0", [] { return DateTimeToDMYStr(0); }, u"30.12.1899 00:00:00:000"},
      {"date-time", [&] { return DateTimeToDMYStr(dt); }, u"05.03.2021 07:08:09:010"},
      {"date-time short", [&] { return DateTimeToDMYStrShort(dt); }, u"05.03.2021 07:08"},
      {"iso", [&] { return DateTimeToISOStr(dt); }, u"2021-03-05 07:08:09:010"},
      {"hm", [&] { return TimeToHMStr(dt); }, u"07:08"},
      {"log", [&] { return TimeToLogStr(dt); }, u"07:08:09:010"},
      {"compact 99", [] { return CompactDateToDMY(u"241299"); }, u"24.12.1999"},
      {"compact 05", [] { return CompactDateToDMY(u"010105"); }, u"01.01.2005"},
      {"compact four-digit year", [] { return CompactDateToDMY(u"01012005"); }, u"01.01.2005"},
      {"sortable", [] { return DMYToSortableDateTime(u"24.12.2020", u""); }, u"20201224 00:00"},
      {"sortable with time", [] { return DMYToSortableDateTime(u"24.12.2020", u"10:30"); }, u"20201224 10:30"},
      {"reformat yyyymmdd", [] { return ReformatDateText(u"24.12.2020", u"yyyymmdd"); }, u"20201224"},
      {"reformat iso", [] { return ReformatDateText(u"24.12.2020", u"yyyy-mm-dd"); }, u"2020-12-24"},
      {"reformat hashes", [] { return ReformatDateText(u"24.12.2020", u"#mm/dd/yyyy#"); }, u"#12/24/2020#"},
      {"reformat numeric", [] { return ReformatDateText(u"24.12.2020", u"numeric"); }, u"44189"},
      {"reformat quoted", [] { return ReformatDateText(u"24.12.2020", u"'dd.mm.yy'"); }, u"'24.12.20'"},
      {"reformat invalid date", [] { return ReformatDateText(u"31.02.2020", u"yyyymmdd"); }, u"18991230"},
      {"reformat empty", [] { return ReformatDateText(u"", u"yyyymmdd"); }, u""},
      {"reformat short format", [] { return ReformatDateText(u"24.12.2020", u"y"); }, u""},
      {"sql date", [] { return DateToSQLStr(true, kXmas2020); }, u"'20201224'"},
      {"format dmy date-time",
       [] { return FormatDMYDateTimeText(u"24.12.2020 13:05", u"yyyymmddhhmmss"); }, u"20201224130500"},
      {"format date text default order", [] { return FormatDateText(u"24.12.2020", u""); }, u"24.12.2020"},
      {"format time text", [] { return FormatTimeText(u"7:05", u"hh.nn"); }, u"07.05"},
      {"format time am/pm", [] { return FormatTimeText(u"13:05", u"h:nn am/pm"); }, u"1:05 pm"},
      {"format date-time names", [] { return FormatDateTime(u"ddd d. mmm yy", kXmas2020); }, u"Thu 24. Dec 20"},
      {"normalize", [] { return NormalizeDateText(u"1.2.2021"); }, u"01.02.2021"},
      {"normalize invalid unchanged", [] { return NormalizeDateText(u"xx"); }, u"xx"},
      {"normalize date-time", [] { return NormalizeDateTimeText(u"1.2.2021 10:00"); }, u"01.02.2021 10:00"},
      {"by pattern iso", [] { return DateTextByPattern(u"2021-03-05", u"YYYY-MM-DD"); }, u"05.03.2021"},
      {"by pattern us", [] { return DateTextByPattern(u"03/05/2021", u"MM/DD/YYYY"); }, u"05.03.2021"},
      {"by pattern invalid", [] { return DateTextByPattern(u"2021-13-05", u"YYYY-MM-DD"); }, u""},
      {"by pattern empty pattern", [] { return DateTextByPattern(u"x", u""); }, u"x"},
      {"date-time by pattern",
       [] { return ReformatDateTimeText(u"2021-03-05 10:20:30", u"YYYY-MM-DD", true); },
       u"05.03.2021 10:20:30:000"},
      {"date-time by pattern bad time",
       [] { return ReformatDateTimeText(u"2021-03-05 99:00", u"YYYY-MM-DD", true); }, u"05.03.2021 00:00:00:000"},
  };
  // Both sides are converted to UTF-8 so that a failure prints as readable text, and a failed
  // entry does not stop the ones after it.
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(c.got()), ToUtf8(c.want)) << c.what;
}

// Readers report bad input in two ways. The date-only readers return 0, while the date-time and
// time readers throw EConvertError. Empty text is not an error for DMYStrToDateTime, which gives
// 0.
TEST(ExtStrDates, ReadingAndChecks) {
  EXPECT_EQ(DMYStrToDate(u"24.12.2020"), kXmas2020);
  // 0 is also the number of 30.12.1899, so the result alone does not tell an impossible date from
  // that day.
  EXPECT_EQ(DMYStrToDate(u"31.02.2020"), 0);
  EXPECT_EQ(MDYStrToDate(u"12.24.2020"), kXmas2020);
  EXPECT_EQ(SQLStrToDate(u"'20210305'"), D(2021, 3, 5));
  EXPECT_EQ(SQLStrToDate(u"20210305"), D(2021, 3, 5));
  EXPECT_EQ(SQLStrToDate(u"2021xx05"), 0);
  // Times are binary fractions of a day and rarely exact, so sums with a time part are compared
  // with a tolerance of a few last bits.
  EXPECT_DOUBLE_EQ(DMYStrToDateTime(u"24.12.2020 10:30:15:500"), kXmas2020 + T(10, 30, 15, 500));
  EXPECT_EQ(DMYStrToDateTime(u""), 0);
  EXPECT_THROW(DMYStrToDateTime(u"31.02.2020"), EConvertError);
  EXPECT_THROW(DMYStrToDateTime(u"24.12.2020 25:00"), EConvertError);
  EXPECT_DOUBLE_EQ(HMSStrToTime(u"10:30"), T(10, 30, 0, 0));
  // Unreadable seconds count as zero here, whereas an hour out of range, as in the next check,
  // makes the call throw.
  EXPECT_DOUBLE_EQ(HMSStrToTime(u"10:30:xx"), T(10, 30, 0, 0));
  EXPECT_THROW(HMSStrToTime(u"24:00"), EConvertError);
  EXPECT_THROW(FormatTimeText(u"xx", u"hh"), EConvertError);
  // The separator is passed on its own and must occur in the text: slashes do not match the
  // requested dash.
  EXPECT_THROW(StrToDateByPattern(u"2021/03/05", u"YYYY-MM-DD", u'-'), EConvertError);

  // Empty text passes all three checks. A date alone also counts as a date-time, but a time alone
  // does not, and one bad part such as minute 61 rejects the whole text.
  struct CheckCase {
    const char16_t* text;
    bool date, time, dateTime;
  } checks[] = {
      {u"", true, true, true},
      {u"12:30", false, true, false},
      {u"25:00", false, false, false},
      {u"12:xx", false, false, false},
      {u"12:30:15:250", false, true, false},
      {u"24.12.2020", true, false, true},
      {u"31.02.2020", false, false, false},
      {u"24.12.2020 12:30", false, false, true},
      {u"24.12.2020 12:61", false, false, false},
  };
  for (const auto& c : checks) {
    EXPECT_EQ(IsValidDMYDate(c.text), c.date) << ToUtf8(c.text);
    EXPECT_EQ(IsValidTimeText(c.text), c.time) << ToUtf8(c.text);
    EXPECT_EQ(IsValidDMYDateTime(c.text), c.dateTime) << ToUtf8(c.text);
  }

  // Left unset on purpose of the call: ISOStrToDateTime writes it, and it is what separates a
  // failed read from a real date when the result is 0.
  bool isDate;
  // The trailing Z causes no shift to local time; the hour stays 10.
  EXPECT_DOUBLE_EQ(ISOStrToDateTime(u"2021-03-05T10:20:30Z", isDate), D(2021, 3, 5) + T(10, 20, 30, 0));
  EXPECT_TRUE(isDate);
  EXPECT_EQ(ISOStrToDateTime(u"2021-03-05", isDate), D(2021, 3, 5));
  // The ISO reader needs the dashes. The same digits without them are accepted by SQLStrToDate
  // above.
  EXPECT_EQ(ISOStrToDateTime(u"20210305", isDate), 0);
  EXPECT_FALSE(isDate);
  EXPECT_EQ(ISOStrToDateTime(u"2021-02-30", isDate), 0);
  EXPECT_FALSE(isDate);
}

TEST(ExtStrDates, LocaleOrder) {
  const TLocaleSettings def = DefaultLocaleSettings();
  // The pattern is written with slashes whatever the separator is: the default settings print
  // dates with dots and the ISO settings below use a dash, yet both patterns show slashes.
  EXPECT_EQ(def.DateOrderPattern, u"DD/MM/YYYY");
  const TLocaleSettings us = UsSettings();
  // Counted against day, month, year as 0, 1, 2, the US order puts month first. The extra
  // parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(us.DateOrder, (std::array<int, 3>{1, 0, 2}));
  EXPECT_EQ(us.DateOrderPattern, u"MM/DD/YYYY");
  TLocaleSettings iso;
  iso.ShortDateFormat = u"yyyy-MM-dd";
  iso.DateSeparator = u'-';
  InitDateOrder(iso);
  EXPECT_EQ(iso.DateOrderPattern, u"YYYY/MM/DD");

  // Day and month are both at most 12, so reading them in the wrong order would still give a valid
  // date, 3 May, and only the comparison of values can reveal it.
  const double d = D(2021, 3, 5);
  EXPECT_EQ(DateToOrderedStr(d, us), u"03/05/2021");
  EXPECT_EQ(DateToOrderedStr(d), u"05.03.2021");
  EXPECT_EQ(DateToOrderedStr(d, iso), u"2021-03-05");
  // Day 0 becomes a blank mask that keeps the separators and the width of ten characters.
  EXPECT_EQ(DateToOrderedStr(0, us), u"  /  /    ");
  EXPECT_EQ(DMYToOrderedStr(u"05.03.2021", us), u"03/05/2021");
  EXPECT_EQ(DateTimeToOrderedStr(d + T(9, 7, 0, 0), us), u"03/05/2021 09:07");
  EXPECT_EQ(DMYDateTimeToOrderedStr(u"05.03.2021 09:07:06", true, us), u"03/05/2021 09:07:06");
  EXPECT_EQ(DMYDateTimeToOrderedStr(u"05.03.2021 09:07:06", false, us), u"03/05/2021 09:07");
  EXPECT_EQ(OrderedStrToDate(u"03/05/2021", us), d);
  EXPECT_EQ(OrderedStrToDate(u"2021-03-05", iso), d);
  EXPECT_EQ(OrderedStrToDate(u"13/05/2021", us), 0);
  EXPECT_EQ(OrderedStrToDMYStr(u"03/05/2021", us), u"05.03.2021");
  EXPECT_EQ(OrderedStrToDMYStr(u"xx/05/2021", us), u"");
  EXPECT_EQ(OrderedDateTimeToDMYStr(u"03/05/2021 10:20:30", us), u"05.03.2021 10:20:30:000");
  // A bad time is dropped and the date survives, while a bad date, as in the next check, empties
  // the whole result.
  EXPECT_EQ(OrderedDateTimeToDMYStr(u"03/05/2021 xx", us), u"05.03.2021");
  EXPECT_EQ(OrderedDateTimeToDMYStr(u"03/35/2021", us), u"");
  // The stored text is read in the user's order and written in storage form.
  EXPECT_EQ(NormalizeDateText(u"03/05/2021", us), u"05.03.2021");
  EXPECT_EQ(NormalizeValueText(u"03/05/2021", 4, us), u"05.03.2021");
  EXPECT_EQ(FormatDateText(u"05.03.2021", u"", us), u"03/05/2021");
}

TEST(ExtStrDates, ArithmeticAndDurations) {
  EnsureMessageTablesLoaded();
  const double d = D(2021, 1, 15);
  // Seconds and milliseconds are cut off, not rounded: 10:20:30.400 becomes 10:20.
  EXPECT_DOUBLE_EQ(TruncateToMinutes(d + T(10, 20, 30, 400)), d + T(10, 20, 0, 0));
  EXPECT_DOUBLE_EQ(AddHMTextToDate(u"10:30", d), d + T(10, 30, 0, 0));
  // An invalid time leaves the date as it was instead of throwing.
  EXPECT_EQ(AddHMTextToDate(u"25:30", d), d);
  int y, m;
  // The year begins in November here, so November is month 1, December 2 and January 3, and the
  // year reported is the one in which that period began.
  YearMonthFromStartMonth(11, d, y, m);
  EXPECT_EQ(y, 2020);
  EXPECT_EQ(m, 3);
  YearMonthFromStartMonth(1, d, y, m);
  EXPECT_EQ(y, 2021);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(SecondsBetween(d, d + T(0, 1, 1, 500)), 62);  // 61.5 s: halves to even
  // The order of the arguments does not affect the sign, and 2.5 s goes to the even neighbour 2,
  // where rounding halves up would give 3.
  EXPECT_EQ(SecondsBetween(d + T(0, 0, 2, 500), d), 2);
  EXPECT_EQ(SecondsToDurationText(0), u"");
  // 93784 = 86400 + 2 * 3600 + 3 * 60 + 4. Each part carries its own leading blank, and parts that
  // are zero are left out, so 3600 gives just the hour.
  EXPECT_EQ(SecondsToDurationText(93784), u" 1d 2h 3min 4sec");
  EXPECT_EQ(SecondsToDurationText(3600), u" 1h");
  EXPECT_EQ(DurationText(d, d + 1), u" 1d");
  double now = NowDateTime();
  EXPECT_GT(now, D(2020, 1, 1));
  int h, n, s, ms;
  DecodeTime(D(1899, 12, 29) - 0.25, h, n, s, ms);  // before the epoch the time is the absolute fraction
  EXPECT_EQ(h, 6);
}

// Before 30.12.1899 the day counts down while the time of day counts forward,
// so a time of day joins a negative date by moving away from zero: reading,
// truncating and adding a time keep the day and the time wherever the date lies.
TEST(ExtStrDates, TimesOfDayBeforeTheEpoch) {
  struct Case {
    int y, m, d;
  };
  // The dates cover far before the epoch, day -1, day 0 and a positive day. Day 0 belongs to the
  // adding side, since the test for subtraction is date < 0.
  for (const Case& c : {Case{1850, 6, 1}, Case{1899, 12, 29}, Case{1899, 12, 30}, Case{2021, 1, 15}}) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    const double date = D(c.y, c.m, c.d);
    // For 29.12.1899, day -1, half past ten is -1 - 0.4375 = -1.4375. Adding instead would give
    // -0.5625, which has a different whole day.
    const double at1030 = date < 0 ? date - T(10, 30, 0, 0) : date + T(10, 30, 0, 0);
    const double at103015 = date < 0 ? date - T(10, 30, 15, 0) : date + T(10, 30, 15, 0);
    bool isDate = false;
    char iso[32];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT10:30:15", c.y, c.m, c.d);
    EXPECT_DOUBLE_EQ(ISOStrToDateTime(FromUtf8(iso), isDate), at103015);
    EXPECT_TRUE(isDate);
    EXPECT_DOUBLE_EQ(TruncateToMinutes(at103015), at1030);
    // Truncating a value that is already on a full minute must not move it to a neighbouring
    // minute.
    EXPECT_DOUBLE_EQ(TruncateToMinutes(TruncateToMinutes(at103015)), at1030);
    EXPECT_DOUBLE_EQ(AddHMTextToDate(u"10:30", date), at1030);
  }
  // Twelve hours apart on neighbouring days, before, across and after the epoch.
  struct Span {
    const char16_t *from, *to;
  } spans[] = {{u"28.12.1899 18:00", u"29.12.1899 06:00"},
               {u"29.12.1899 18:00", u"30.12.1899 06:00"},
               {u"31.05.1850 18:00", u"01.06.1850 06:00"},
               {u"14.01.2021 18:00", u"15.01.2021 06:00"}};
  // Plain subtraction is wrong before the epoch. 28.12.1899 18:00 is -2.75 and 29.12.1899 06:00 is
  // -1.25, which are 1.5 apart although only half a day, 43200 s, has passed.
  for (const Span& s : spans) {
    EXPECT_EQ(SecondsBetween(DMYStrToDateTime(s.from), DMYStrToDateTime(s.to)), 43200) << ToUtf8(s.from);
    EXPECT_EQ(SecondsBetween(DMYStrToDateTime(s.to), DMYStrToDateTime(s.from)), 43200) << ToUtf8(s.from);
  }
}
