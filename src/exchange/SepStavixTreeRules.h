#pragma once
// The rules of the layer-text conversion over the converter's tree and
// lists, shared by the units of the converter.
#include <cstdint>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "exchange/SepStavixTreeConverter.h"

namespace stavix {

class TSClass_StavixTreeNode;
class TSEP3_NodeCodeInfo;
class TSClass_SvzCodeTransformDictionary;

using Sep3Node = TSClass_StavixTreeNode;

struct TSep3Rules {
  // ---- the converter's tree and field
  static TStavixTreeSEP3& TreeOf(TSEP3TreeConverter& c) { return c.m_Tree; }
  static const String& FieldOf(const TSEP3TreeConverter& c) { return c.FDefDict; }

  // ---- nodes
  static bool IsStructural(const Sep3Node* n);  // root, enumeration, transition, attribute group
  static bool IsBlank(const Sep3Node* n);
  static bool Is(const Sep3Node* n, char16_t mark);
  static bool IsCodeNode(const Sep3Node* n) { return n && !IsStructural(n) && !IsBlank(n); }
  static Sep3Node* AttributeGroup(const Sep3Node* n);  // the group directly below, or none
  static Sep3Node* NewNode(TSEP3TreeConverter& c, Sep3Node* destination, const String& text, uint8_t mode);
  static void DeleteNode(Sep3Node* n);
  // The class sign a text begins with (one of the nine with a target field), or empty.
  static String SignOf(StringView text);
  static bool IsTopLevel(const Sep3Node* n);
  static bool IsList(const Sep3Node* n);  // enumeration or transition
  // The node is the first entry of a code's attribute group.
  static bool IsFirstAttributeOfCode(const Sep3Node* n);
  static bool InDictionary(TSEP3TreeConverter& c, StringView descriptor, const String& code);
  static bool HasTypeName(TSEP3TreeConverter& c, StringView descriptor, const String& code, StringView typeName,
                          int list = 0);
  static bool NodeHasTypeName(TSEP3TreeConverter& c, Sep3Node* n, StringView descriptor, StringView typeName,
                              int list = 0);
  // The code of a node without class sign, quantity or mark.
  static String PlainCode(TSEP3TreeConverter& c, Sep3Node* n);
  static bool IsNumberNode(TSEP3TreeConverter& c, Sep3Node* n, bool depthOnly);
  static double NumberOf(const String& text, bool& ok);

  // ---- logs
  // The text with the blank placeholder the tree builder puts into a code
  // for a blank shown as the blank: no node mark leaves the converter.
  static String Shown(const String& text);
  static String Prefix(const TSEP3TreeConverter& c);
  static void Act(TSEP3TreeConverter& c, const String& line);
  static void ActMsg(TSEP3TreeConverter& c, uint16_t id, const std::vector<String>& args);
  static void ErrorLine(TSEP3TreeConverter& c, uint16_t id, const String& arg);
  static String MarkName(const String& text);

  // ---- transformer tables
  static TSClass_SvzCodeTransformDictionary* Table(const TSEP3TreeConverter& c, StringView typeIn,
                                                  StringView typeOut, StringView field);

  // ---- steps of the passes
  static String PrepareText(TSEP3TreeConverter& c, const String& defDict, const String& text, bool firstPass,
                            bool mainRockCheck);
  // Quoted text kept in one node while the tree is built; an unclosed quote
  // is closed at the end first.
  static String Protect(const String& text);
  static String Unprotect(const String& text);
  // A protected field text normalised for the tree builder: ";" as ",",
  // enclosing brackets, blanks and dangling separators gone.
  static String Normalise(String text);
  static void RestoreQuotes(TSEP3TreeConverter& c);
  static void SimplifyStrat(TSEP3TreeConverter& c);
  static void Spelling(TSEP3TreeConverter& c);
  static void CountMainComponents(TSEP3TreeConverter& c);
  static void TopsoilRule(TSEP3TreeConverter& c);
  static void ConvertCodes(TSEP3TreeConverter& c);
  static void ConvertFreeTexts(TSEP3TreeConverter& c);
  static void ExtractErrata(TSEP3TreeConverter& c, TSchicht& layer);
  static void ExtractSublayers(TSEP3TreeConverter& c);
  static int32_t CheckAndRepair(TSEP3TreeConverter& c, TSchicht& layer, bool preliminary);
  // The repair of a code that can only be an attribute; true when the code was deleted.
  static bool RepairAttributeOnly(TSEP3TreeConverter& c, TSchicht& layer, Sep3Node* n);
  static void SublayerMainRock(TSEP3TreeConverter& c, TSchicht& layer, Sep3Node* first);
  static void FillPetroCodes(TSEP3TreeConverter& c);
  static String MainRockList(TSEP3TreeConverter& c);
  static bool BuildTree(TSEP3TreeConverter& c, const String& text, double ok, double uk, bool subLayer);
};

}  // namespace stavix
