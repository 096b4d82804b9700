// Checks of field contents and whole records before they are stored: one
// field while it is typed or as stored, the rules that relate several
// fields of one record, and the uniqueness of sample test numbers and
// layer depths. Every outcome goes into the validation record.
#include <cmath>
#include <memory>
#include <optional>

#include "model/ModelServices.h"
#include "model/TS_GaussKrueger.h"
#include "model/TS_SMesImportRecordInfo.h"
#include "model/TS_Table.h"
#include "model/TS_TableEditing.h"

namespace stavix {

namespace {

// Edit masks: "mask;save;blank". In the mask '0' is a required digit, '9'
// an optional digit, 'L' a required letter, 'l' an optional letter, 'A' a
// required letter or digit, 'a' an optional one, 'C' any required
// character, 'c' any optional one; '\' takes the next character literally;
// every other character is a literal. The blank character (default '_')
// stands for an unfilled position.
struct TEditMask {
  // The part before the first semicolon; without a semicolon the entire picture is the mask.
  String Mask;
  char16_t Blank = u'_';
  explicit TEditMask(const String& picture) {
    size_t p = picture.find(u';');
    Mask = picture.substr(0, p);
    if (p != String::npos) {
      // The character after the second semicolon is the blank. In "00.00;1;#" the semicolons are
      // at 5 and 7, so Blank becomes '#'; a picture that ends at the second semicolon keeps '_'.
      size_t q = picture.find(u';', p + 1);
      if (q != String::npos && q + 1 < picture.size()) Blank = picture[q + 1];
    }
  }
  // The text of an empty control: literals, blanks for the positions.
  String EmptyText() const {
    String r;
    for (size_t i = 0; i < Mask.size(); ++i) {
      char16_t c = Mask[i];
      if (c == u'\\' && i + 1 < Mask.size())
        r += Mask[++i];
      else
        r += IsPosition(c) ? u' ' : c;
    }
    return r;
  }
  // Walks mask and content together: i counts mask characters, k content characters, and an
  // escaped literal uses two of the first but one of the second. Content that is too short is read
  // as spaces, so "12.5" fails "00.00" at the last required digit, while "1" passes "99".
  bool Complete(const String& content) const {
    size_t k = 0;
    for (size_t i = 0; i < Mask.size(); ++i, ++k) {
      char16_t c = Mask[i];
      char16_t v = k < content.size() ? content[k] : u' ';
      if (c == u'\\' && i + 1 < Mask.size()) {
        if (v != Mask[++i]) return false;
        continue;
      }
      if (!IsPosition(c)) {
        if (v != c) return false;
        continue;
      }
      bool empty = v == u' ' || v == Blank;
      bool required = c == u'0' || c == u'L' || c == u'A' || c == u'C';
      if (empty) {
        if (required) return false;
        continue;
      }
      bool digit = v >= u'0' && v <= u'9';
      // Any character above 0x7F counts as a letter, so umlauts are accepted.
      bool letter = (v >= u'A' && v <= u'Z') || (v >= u'a' && v <= u'z') || v > 0x7F;
      if ((c == u'0' || c == u'9') && !digit) return false;
      if ((c == u'L' || c == u'l') && !letter) return false;
      if ((c == u'A' || c == u'a') && !digit && !letter) return false;
    }
    // Content left over after the end of the mask makes it invalid: "123" fails "99" because k
    // ends at 2.
    return k >= content.size();
  }
  static bool IsPosition(char16_t c) {
    return c == u'0' || c == u'9' || c == u'L' || c == u'l' || c == u'A' || c == u'a' || c == u'C' || c == u'c';
  }
};

// Empty text counts as a valid time, so a date and time value without its time part passes.
bool ValidTime(const String& s) {
  if (s.empty()) return true;
  try {
    Ext_Str::HMSStrToTime(s);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The one field check of the edit and the static mode.
void ValidateField(TSClass_Table& table, TSClass_Record& rec, TTS_ValidInfo& info, const String& content,
                   bool editMode, String* outText) {
  // The result starts as valid, and an index outside the field list leaves it so. InvalidEmpty is
  // only ever set here, not reset, so a caller that reuses the record for several fields has to
  // clear it.
  info.IsValid = true;
  info.InLayerValidType = TTS_ValidLayerType::rt_standard;
  if (outText) outText->clear();
  TSClass_FieldDefs* fds = table.FieldDefs();
  if (info.InFieldIndex < 0 || info.InFieldIndex >= fds->Count()) return;
  TSClass_FieldDef& fd = *fds->Field(info.InFieldIndex);
  const TSClass_FieldValidate& vo = FieldValidateOf(fd);
  info.InvalidClass = &rec;
  // The decimal separator is changed for the message only; the checks below work on the content as
  // given.
  String shown = fd.FieldTypeNumeric() ? Ext_Str::DotToDecimalSeparator(content) : content;
  // The heading is written before any check, so ErrorMessage is filled even for a valid field.
  // Callers must decide by IsValid, not by the text.
  info.ErrorMessage = GetMessage(5896) + u": " + info.InFieldLongName + u"\r\n" + GetMessage(4716) + u": " + shown +
                      u"\r\n\r\n";
  const String heading = info.ErrorMessage;
  auto fail = [&](const String& message) {
    info.IsValid = false;
    info.ErrorMessage += message;
  };
  const TVAL_VType vt = vo.ValidateType();
  // Read-only fields are passed over unless the caller asks for them or the field is of type
  // VLinkV.
  if (!(info.CheckReadOnlyFields || vt == TVAL_VType::VLinkV || !vo.ValidateFieldIsReadOnly())) return;
  auto required = [&](const String& c) {
    if (fd.IsRequired() && c.empty()) {
      info.InvalidEmpty = true;
      fail(GetMessage(1637));
      return false;
    }
    return true;
  };
  // A memo is checked only for being filled in; length, event and dictionary checks do not apply
  // to it.
  if (vt == TVAL_VType::VMemoV) {
    required(content);
    return;
  }
  // Empty content ends here, as an error for a required field and as valid otherwise. Everything
  // below can rely on content that is not empty.
  if (!required(content) || content.empty()) return;
  switch (vt) {
    case TVAL_VType::VPxPV: {
      TEditMask mask(vo.ValidatePicture());
      // A masked control without input still returns its literals: for "00.00" that is a lone
      // point between spaces. Such content is treated as empty, so it fails only when the field is
      // required.
      if (Ext_Str::Trim(content) == Ext_Str::Trim(mask.EmptyText())) {
        required(String());
        return;
      }
      if (!mask.Complete(content)) fail(GetMessageFmt(1638, {mask.Mask}));
      return;
    }
    case TVAL_VType::VPxDate:
      // An unfinished date is not reported while it is typed; only the static check of the stored
      // value does that.
      if (!editMode && !Ext_Str::IsValidDMYDate(content)) fail(GetMessageFmt(1645, {content}));
      return;
    case TVAL_VType::VPxDateTime:
      // Characters 0 to 9 are the date, character 10 is the separator and the time starts at 11.
      // "01.02.2020 12:30" is split into "01.02.2020" and "12:30"; a date alone has an empty time,
      // which is valid.
      if (!editMode && (!Ext_Str::IsValidDMYDate(content.substr(0, 10)) ||
                        !ValidTime(content.size() > 11 ? content.substr(11) : String())))
        fail(GetMessageFmt(1645, {content}));
      return;
    case TVAL_VType::VPxTime:
      if (!ValidTime(content)) fail(GetMessageFmt(8896, {content}));
      return;
    default:
      break;
  }
  // Only stored text is measured, and a text of exactly the field length passes.
  if (!editMode && fd.FieldTypeType() == TStavixFieldType::stavft_Text && content.size() > fd.Field_Len()) {
    fail(GetMessageFmt(8894, {int(fd.Field_Len())}));
    return;
  }
  // The event may reject the content by clearing IsValid, which ends the check before dictionary
  // and uniqueness rules run.
  if (table.OnGetExtendedValidationInfo) {
    table.OnGetExtendedValidationInfo(table, rec, info);
    if (!info.IsValid) return;
  }
  const TVAL_InpFldType inp = fd.GetDictionaryInputType();
  const String dic = fd.Field_Dic();
  // The dictionary, list, range and number checks; true when the content
  // passed them (or they do not apply), so that the uniqueness rules below
  // also hold for a field with a dictionary or a list.
  auto contentChecks = [&]() -> bool {
    // The tests on the input type are range comparisons, so they depend on the order of the
    // enumerators in TVAL_InpFldType.
    if (inp >= TVAL_InpFldType::TVQC_Single && inp <= TVAL_InpFldType::TVQK_Multi) {
      // A missing dictionary cannot reject anything, and TVQK_Multi input is not judged while it
      // is being edited.
      if (vo.ValidateDictionaryMissing() || (editMode && inp == TVAL_InpFldType::TVQK_Multi)) return true;
      auto& h = ModelServices().DictionaryValidate;
      String message;
      // A stored value is checked as TVQC_Multi whatever the input type, while an edited one is
      // checked as the type it is entered in. Without a registered service the content passes.
      int type = int(editMode ? inp : TVAL_InpFldType::TVQC_Multi);
      if (!h || h(dic, content, type, info, message)) return true;
      // Text the dictionary check refused may still be a norm text. If a code is found for it, the
      // content is valid and the code's long text is handed back, or the code itself when no
      // service supplies long texts.
      if (inp == TVAL_InpFldType::TVQK_SingleNorm) {
        auto& byNorm = ModelServices().DictionaryCodeByNormText;
        String code = byNorm ? byNorm(dic, content) : String();
        if (!code.empty()) {
          auto& longOf = ModelServices().DictionaryDefaultLong;
          if (outText) *outText = longOf ? longOf(dic, code, true) : code;
          return true;
        }
      }
      info.IsValid = false;
      // Rebuilt from the saved heading, which drops anything added to the message since then.
      info.ErrorMessage = heading + message;
      return false;
    }
    if (inp >= TVAL_InpFldType::TVKK_NoEditC) {
      if (vo.ValidateDictionaryMissing() || inp == TVAL_InpFldType::TVKK_EditK) return true;
      // A stored TVKK_NoEditC value is looked up as a code under the field's restriction; in edit
      // mode the content is compared with the long texts further down instead.
      if (inp == TVAL_InpFldType::TVKK_NoEditC && !editMode) {
        auto& exists = ModelServices().DictionaryCodeExists;
        if (!exists || exists(dic, content, info.InFieldDictionaryRestriction)) return true;
        auto& longOf = ModelServices().DictionaryDefaultLong;
        // When the refused code has a long text, it goes into the message so that the user can
        // tell which entry is meant.
        String l = longOf ? longOf(dic, content, true) : String();
        if (!l.empty()) info.ErrorMessage += l + u"\r\n\r\n";
        fail(GetMessageFmt(1641, {dic}));
        return false;
      }
      if (vo.DictionaryLongItems.IndexOf(content) < 0) fail(Ext_Str::GetNotInListMessage(true));
      return info.IsValid;
    }
    if (vt == TVAL_VType::VStrLV) {
      if (vo.DictionaryLongItems.IndexOf(content) < 0) fail(Ext_Str::GetNotInListMessage(true));
      return info.IsValid;
    }
    if (vt == TVAL_VType::VRangeV && !fd.ValidateRange(content, info)) return false;
    if (vt == TVAL_VType::VRealV && !fd.ValidateFloat(content, info)) return false;
    return true;
  };
  if (!contentChecks()) return;
  // The uniqueness rules come last, so they only see content that has passed the other checks.
  if ((SameText(table.Descriptor(), u"G1SAMPLE") || SameText(table.Descriptor(), u"G2SAMPLE")) &&
      fd.IsField(u"INVNAME") && !table.Edit_ValidG1TestID(rec, info, content))
    return;
  if (table.Tab_Type() == 2 && info.InFieldIndex == table.TableStructure()->GetDepthToFldNr())
    table.Edit_ValidDuplicateDepths(rec, info, content);
}

// One pair of from and to fields, checked for the table kind in Kind. Kind 6 is not in the list
// because its range rule also depends on the record's ELCODE.
struct TCheckZBEGZEND {
  int Kind;
  const char16_t* From;
  const char16_t* To;
};
constexpr TCheckZBEGZEND kDepthRanges[] = {
    {9, u"INVZBEG", u"INVZEND"}, {4, u"BLBEG", u"BLEND"}, {15, u"SPBEG", u"SPEND"},
    {5, u"VFBEG", u"VFEND"},     {7, u"ELBEG", u"ELEND"},
};

}  // namespace

void TSClass_Table::Edit_ValidateFieldContent(TSClass_Record& validateRecord, TTS_ValidInfo& validInfo,
                                              String& editContent) {
  // The copy is needed because ValidateField clears its output text before it reads the content.
  // Afterwards editContent is empty unless a norm text was replaced, so callers must keep the
  // typed text themselves.
  String content = editContent;
  ValidateField(*this, validateRecord, validInfo, content, true, &editContent);
}

// Checks the value held by the record in static mode, which adds the date and length checks and
// returns no replacement text.
void TSClass_Table::Edit_ValidateStaticFieldContent(TSClass_Record& validateRecord, TTS_ValidInfo& validInfo) {
  ValidateField(*this, validateRecord, validInfo, validateRecord.GetValue(validInfo.InFieldIndex), false, nullptr);
}

// A test number must be unique among the records whose TESTTYPE belongs to the same group. Numbers
// are compared, not texts, and a name that is not an integer is not checked. Without a type, a
// dictionary or a group (-1) the rule does not apply.
bool TSClass_Table::Edit_ValidG1TestID(const TSClass_Record& rec, TTS_ValidInfo& info, const String& testID) const {
  int32_t id;
  if (testID.empty() || !Ext_Str::TryTextToInt(Ext_Str::Trim(testID), id)) return true;
  const int type = FieldDefs()->FindFieldIndex(u"TESTTYPE"), name = FieldDefs()->FindFieldIndex(u"INVNAME");
  if (type < 0 || name < 0 || rec.GetValueEmpty(type)) return true;
  const String dic = FieldDefs()->Field(type)->Field_Dic();
  auto& h = ModelServices().DictionarySampleTypeNumber;
  int32_t group = !dic.empty() && h ? h(dic, rec.GetValue(type)) : -1;
  if (group == -1) return true;
  for (int i = 0; i < RecordCount(); ++i) {
    const TSClass_Record* o = GetRecord(i);
    // The record itself is left out, otherwise a stored number would collide with itself.
    if (o == &rec || o->GetValueEmpty(type) || o->GetValueEmpty(name)) continue;
    int32_t other;
    if (!Ext_Str::TryTextToInt(Ext_Str::Trim(o->GetValue(name)), other) || other != id) continue;
    if (!ModelDictionaryHasCodeType(dic, o->GetValue(type), group)) continue;
    info.IsValid = false;
    info.InvalidClass = const_cast<TSClass_Record*>(&rec);
    info.ErrorMessage += GetMessage(2805);
    return false;
  }
  return true;
}

// Depths are compared as numbers when both can be read, so "1.5" and "1.50" are duplicates;
// otherwise the texts must be equal. Two empty depths also count as equal, but ValidateField does
// not call this for empty content.
bool TSClass_Table::Edit_ValidDuplicateDepths(const TSClass_Record& rec, TTS_ValidInfo& info,
                                              const String& currentDepth) const {
  const int to = TableStructure()->GetDepthToFldNr();
  if (to < 0) return true;
  bool okCurrent;
  double current = Ext_Str::TextToFloatCheck(currentDepth, okCurrent);
  for (int i = 0; i < RecordCount(); ++i) {
    const TSClass_Record* o = GetRecord(i);
    if (o == &rec) continue;
    String other = o->GetValue(to);
    bool same;
    if (other.empty() || currentDepth.empty()) {
      same = other.empty() && currentDepth.empty();
    } else {
      bool ok;
      double v = Ext_Str::TextToFloatCheck(other, ok);
      same = ok && okCurrent ? v == current : other == currentDepth;
    }
    if (same) {
      info.IsValid = false;
      info.ErrorMessage += GetMessageFmt(4749, {currentDepth});
      return false;
    }
  }
  return true;
}

// First checks each listed field on its own, then the rules between fields, and stops at the first
// violation. The info record therefore describes one problem, with InFieldIndex naming the field
// to correct. The entries of fields are field indexes.
void TSClass_Table::EDIT_ValidateRecordContent(TSClass_Record& rec, const TSClass_IDList& fields,
                                               TTS_ValidInfo& info) {
  info.InLayerValidType = TTS_ValidLayerType::rt_standard;
  info.InvalidClass = &rec;
  for (int k = 0; k < fields.Count(); ++k) {
    TableStructure()->PrepareValidationInfo(int(fields.GetID(k)), info);
    Edit_ValidateStaticFieldContent(rec, info);
    if (!info.IsValid) return;
  }
  TSClass_FieldDefs* fds = FieldDefs();
  // A rule reads a field only when it exists and is listed.
  auto listed = [&](StringView name) {
    int i = fds->FindFieldIndex(name);
    return i >= 0 && fields.HasID(uint32_t(i)) ? i : -1;
  };
  // Replaces the message left by the last field check, since its heading belongs to another field.
  auto violate = [&](int field, const String& message) {
    info.IsValid = false;
    info.InFieldIndex = field;
    info.ErrorMessage = message;
  };
  auto depthRange = [&](StringView from, StringView to) {
    int f = listed(from), t = listed(to);
    if (f < 0 || t < 0) return true;
    bool ok1, ok2;
    double a = Ext_Str::TextToFloatCheck(rec.GetValue(f), ok1), b = Ext_Str::TextToFloatCheck(rec.GetValue(t), ok2);
    // Equal depths are allowed and a depth that is no number is passed over. From 3.5 to 2.0 is a
    // violation, reported on the end field.
    if (ok1 && ok2 && a > b) {
      violate(t, GetMessage(1650));
      return false;
    }
    return true;
  };
  const int kind = Tab_Type();
  for (const TCheckZBEGZEND& d : kDepthRanges)
    if (d.Kind == kind && !depthRange(d.From, d.To)) return;

  if (kind == 6) {
    // ELCODE is read even if it is not among the listed fields, because it decides which rules
    // hold: a well design point needs neither a depth range nor ELWIDE. An empty code or a missing
    // service keeps the rules in force.
    int code = fds->FindFieldIndex(u"ELCODE");
    String dic = code >= 0 ? fds->Field(code)->Field_Dic() : String();
    String value = code >= 0 ? rec.GetValue(code) : String();
    auto& wellDesign = ModelServices().DictionaryCodeIsWellDesignPoint;
    if (value.empty() || dic.empty() || !wellDesign || !wellDesign(dic, value)) {
      if (!depthRange(u"ELBEG", u"ELEND")) return;
      int wide = listed(u"ELWIDE");
      if (wide >= 0 && rec.GetValueEmpty(wide)) return violate(wide, GetMessage(1648));
    }
    int lc = listed(u"ELCODE");
    // A locked record has to keep the code of a measurement point; the message names the kind of
    // lock. If the service is missing, no code counts as a measurement point and the change is
    // refused.
    if (lc >= 0 && rec.RecordLockType != TRecordLockType::rlockt_None) {
      auto& mp = ModelServices().DictionaryCodeIsMeasurementPoint;
      if (!dic.empty() && !(mp && mp(dic, value)))
        return violate(lc, GetMessageFmt(2683, {GetMessage(rec.RecordLockType == TRecordLockType::rlockt_HasMeasurements
                                                                ? 2441
                                                                : 2857)}));
    }
  }

  if (SameText(Descriptor(), u"S3GRUNDW")) {
    // As soon as one of GWF, GWS or GWV is filled, GW must be filled as well.
    int gw = listed(u"GW");
    bool any = false;
    for (const char16_t* n : {u"GWF", u"GWS", u"GWV"}) {
      int i = listed(n);
      any = any || (i >= 0 && !rec.GetValueEmpty(i));
    }
    if (any && gw >= 0 && rec.GetValueEmpty(gw)) return violate(gw, GetMessage(9000));
  }

  // dates of drilling and of the borehole profile
  const double now = Ext_Str::NowDateTime();
  const int start = listed(u"BZEITA"), end = listed(u"BZEITE");
  // The serial date 0 is the valid date 30.12.1899: only an unlisted or
  // empty field (or text that is no date) has no date.
  Ext_Str::TLocaleSettings dmy;
  // The format is fixed here, so that stored dates are read the same way under every locale
  // setting.
  dmy.ShortDateFormat = u"DD.MM.YYYY";
  dmy.DateSeparator = u'.';
  auto dateOf = [&](int f) -> std::optional<double> {
    double d;
    if (f < 0 || rec.GetValueEmpty(f) || !Ext_Str::TryStrToDate(rec.GetValue(f), d, dmy)) return std::nullopt;
    return d;
  };
  const std::optional<double> startDate = dateOf(start), endDate = dateOf(end);
  if (startDate && endDate && *endDate < *startDate) return violate(end, GetMessage(2595));
  // Today's date passes, because a date without a time is not later than the current moment.
  if (startDate && *startDate > now) return violate(start, GetMessage(1852));
  if (SameText(Descriptor(), u"ABDBSEP3") || SameText(Descriptor(), u"GSANHA")) {
    // The table's own date is DATUM if that field exists and BEDAT otherwise; the message follows
    // the same choice.
    const bool hasDatum = fds->FindFieldIndex(u"DATUM") >= 0;
    const int date = listed(hasDatum ? u"DATUM" : u"BEDAT");
    if (const std::optional<double> d = dateOf(date)) {
      if (*d > now) return violate(date, GetMessage(1852));
      // The date may not precede either borehole date. With a start on 01.03. and an end on
      // 05.03., the 04.03. is refused and the 05.03. passes.
      if ((startDate && *d < *startDate) || (endDate && *d < *endDate))
        return violate(date, GetMessage(hasDatum ? 2596 : 9139));
    }
  }
  if (SameText(Descriptor(), u"DABOGEOA")) {
    const int tk = listed(u"TK25");
    bool okX, okY;
    // The coordinates are read whether listed or not; only TK25 must be listed, as it is the field
    // the violation is reported on.
    const double x = Ext_Str::TextToFloatCheck(rec.GetValue(u"XCOORD"), okX);
    const double y = Ext_Str::TextToFloatCheck(rec.GetValue(u"YCOORD"), okY);
    if (tk >= 0 && okX && okY) {
      // outside the sheet grid no sheet is computed and the rule passes
      const String sheet = TK25FromGK(x, y);
      // The sheet is a number: a numeric field holds 0916 as 916.
      const String given = Ext_Str::Trim(rec.GetValue(tk));
      int32_t givenNumber, sheetNumber;
      const bool same = Ext_Str::TryTextToInt(given, givenNumber) && Ext_Str::TryTextToInt(sheet, sheetNumber)
                            ? givenNumber == sheetNumber
                            : given == sheet;
      if (!sheet.empty() && !same) return violate(tk, GetMessageFmt(9011, {sheet}));
    }
  }

  if (SameText(Descriptor(), u"S3SCHTIT")) {
    int g = listed(u"INTGRUPPE");
    // The value is compared exactly, including case, unlike the descriptors.
    if (g >= 0 && rec.GetValue(g) == u"ERST") return violate(g, GetMessage(4454));
  }
}

namespace {

// Spell mark types of an edit control.
constexpr int32_t kSpellError = 0, kSpellInputCategoryWarning = 1;
// Registry id of the dictionary code class; its ident 9 lists the code's
// input categories (comma-separated, empty: every category).
constexpr uint16_t kDictionaryCodeClass = 736;

// Answers true whenever there is nothing to restrict: no category asked for, no code object or
// another class, or a code without categories. Otherwise one entry of the list must match, so "10,
// 20" has the category "20" once the space is trimmed.
bool CodeHasInputCategory(const TS_Stavix* code, const String& category) {
  if (category.empty() || !code || !code->IsClassType(kDictionaryCodeClass)) return true;
  const String categories = code->GetPVString(9);
  if (categories.empty()) return true;
  size_t start = 0;
  for (;;) {
    size_t comma = categories.find(u',', start);
    // For the last entry comma is npos; the count is then larger than the rest, and substr stops
    // at the end of the string.
    if (SameText(Ext_Str::Trim(categories.substr(start, comma - start)), category)) return true;
    if (comma == String::npos) return false;
    start = comma + 1;
  }
}

}  // namespace

// Marks doubtful content in the edit control without changing validInfo in the range and number
// checks. Validation types not handled in the switch get no mark.
void TSClass_Table::Edit_SpellFieldContent(TStavixEditSpellChecker& editSpellChecker, TTS_ValidInfo& validInfo) {
  const String& content = editSpellChecker.FContent;
  TSClass_FieldDefs* fds = FieldDefs();
  if (content.empty() || validInfo.InFieldIndex < 0 || validInfo.InFieldIndex >= fds->Count()) return;
  TSClass_FieldDef& fd = *fds->Field(validInfo.InFieldIndex);
  const TSClass_FieldValidate& vo = FieldValidateOf(fd);
  const TVAL_InpFldType inp = fd.GetDictionaryInputType();
  // Each mark covers the entire content, not a single word.
  auto mark = [&](int32_t type) { editSpellChecker.FSpellElements.push_back(std::make_unique<TSpellElement>(0, content, type)); };
  switch (vo.ValidateType()) {
    case TVAL_VType::VRangeV:
    case TVAL_VType::VRealV: {
      // The checks write their result into the record they are given, so they work on a copy and
      // the caller's stays as it was.
      TTS_ValidInfo probe = validInfo;
      const bool ok = vo.ValidateType() == TVAL_VType::VRangeV ? fd.ValidateRange(content, probe)
                                                                : fd.ValidateFloat(content, probe);
      if (!ok) mark(kSpellError);
      return;
    }
    case TVAL_VType::VDictV:
      if (inp == TVAL_InpFldType::TVQC_Single || inp == TVAL_InpFldType::TVQC_Multi) {
        auto& spell = ModelServices().DictionaryCodeSpell;
        if (spell) spell(fd.Field_Dic(), editSpellChecker, validInfo);
      }
      return;
    case TVAL_VType::VDictComboV: {
      // Only the two types without free entry are compared with the list; for others, text outside
      // the list is no error.
      if (inp != TVAL_InpFldType::TVKK_NoEditC && inp != TVAL_InpFldType::TVKK_NoEditK) return;
      const int i = vo.DictionaryLongItems.IndexOf(content);
      if (i < 0)
        mark(kSpellError);
      else if (!CodeHasInputCategory(vo.DictionaryLongItems[i].Code,
                                     validInfo.InFieldDictionaryRestriction.InputCategory))
        mark(kSpellInputCategoryWarning);
      return;
    }
    default:
      return;
  }
}

// Checks the records flagged for import and stores each failure with the record's import
// information, so that all faulty values can be shown together. Other records and the ignored
// fields are left alone.
void TSClass_Table::EDIT_ValidateImportData(const TSClass_IDList& ignoreFields) {
  FieldDefs()->PrepareValidationOptions(TUnitType::tuc_original);
  TTS_ValidInfo info;
  for (int r = 0; r < RecordCount(); ++r) {
    TSClass_Record* rec = GetRecord(r);
    auto* importInfo = dynamic_cast<TSClass_SMesImportRecordInfo*>(rec->RecordClassData());
    if (!importInfo || !importInfo->StateImport()) continue;
    for (int f = 0; f < FieldDefs()->Count(); ++f) {
      if (ignoreFields.HasID(uint32_t(f))) continue;
      // Without this an InvalidEmpty from an earlier field would remain set, and a later wrong
      // value would be stored as an empty one. The two flags are set after it for the same reason.
      info.Clear();
      TableStructure()->PrepareValidationInfo(f, info);
      info.CheckReadOnlyFields = true;
      info.ValidateImportData = true;
      Edit_ValidateStaticFieldContent(*rec, info);
      // Goes on with the next field after a failure, unlike EDIT_ValidateRecordContent, which
      // stops.
      if (info.IsValid) continue;
      importInfo->ValueInfos()->AddValidInfo(f,
                                             info.InvalidEmpty ? TSMesImportValueValidState::smivs_IsInValidEmpty
                                                               : TSMesImportValueValidState::smivs_IsInValid,
                                             info.ErrorMessage);
    }
  }
}

}  // namespace stavix
