#pragma once
// The conversion of flat SEP layer-description texts into SEP3 code trees,
// field by field: the layer model that carries one layer through it (the
// converted text with the entries that belong to other fields, the
// sub-layers cut out of it, the original texts) and the converter that
// prepares a text, builds its code tree, converts its codes and free texts
// by the code tables, extracts entries of other fields, cuts out sub-layers,
// checks and repairs the syntax and writes the tree back as text, logging
// every change in German lines.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "exchange/SV_LayerDescriptionSplitter.h"
#include "exchange/SV_LayerStatistics.h"

namespace stavix {

using Ext_Str::StringList;

class TSClass_Dictionary;
class TSClass_ObjectConvertOptions;
class TSClass_Record;
class TSClass_StavixTreeNode;
class TSClass_SvzCodeTransformDictionary;
class TSClass_SvzCodeTransformer;
class TStavixTreeSEP3;

enum class TLayerType : uint8_t { ltMainLayer, ltSubLayer };

// Where the own text of a sub-layer stood relative to its former code.
enum class TDirections : uint8_t { Direction_Forward, Direction_Backward, Direction_ChildUp, Direction_ChildDown };

// The original texts of a layer and whether a field is written unconverted.
struct TOriginalLayer {
  String Petro, Genes, Strat, Farb, Zusatz, Bemerk, Ergbem, BeschBg, BeschBv, Gruppe, Kalk;
  bool KeepPetro = false, KeepGenes = false, KeepStrat = false;
};

// A free-standing copy of a node with its descendants.
struct TSep3NodeCopy {
  String Text;
  std::vector<TSep3NodeCopy> Children;
};
TSep3NodeCopy CopySep3Node(const TSClass_StavixTreeNode* node);

// The converted text of a layer with its errata: one entry per class sign
// ("K:" followed by the texts extracted for that field, joined by their
// linkers) and the sub-layer depth lines "DF:" and "DT:".
class TSchicht {
 public:
  explicit TSchicht(TLayerType layerType = TLayerType::ltMainLayer) : FLayerType(layerType) {}
  virtual ~TSchicht() = default;

  // Empties the text and the errata; the error number and the original stay.
  void Clear();
  // The first entry beginning with the sign; appended bare when missing.
  int GetWBLinkIndex(const String& wbLink);
  void AddErratum(const String& wbLink, const String& linker, const String& text);

  String FSchicht;
  StringList FErrata;
  TLayerType FLayerType;
  int32_t FFehler = 0;
  String FOriginal;
};

class TSubSchicht : public TSchicht {
 public:
  TSubSchicht() : TSchicht(TLayerType::ltSubLayer) {}

  // The text together with its former, by where it was found.
  String GetSubLayerString() const;
  bool HasTree() const { return FTreeNode != nullptr; }
  // Keeps a private copy of the node with its descendants.
  void SetTreeAndNode(const TSClass_StavixTreeNode* node);
  // Only with a kept copy: the tree is emptied and gets a root holding the
  // copy, returned in node; the kept copy is given up.
  void GetTreeAndNode(TStavixTreeSEP3& tree, TSClass_StavixTreeNode*& node);
  // The report of the sub-layer conversion.
  String GetMessageText() const;

  TDirections FFoundBy = TDirections::Direction_Forward;
  String FSARTKey;
  std::unique_ptr<TSep3NodeCopy> FTreeNode;
  String FFehlerText;
  String FFehlerTyp;
  String FSrcFieldDc;
  String FActText;
  String FKlarText;
};

class TSchichtList {
 public:
  TSubSchicht* AddSchicht(const String& sartKey, const String& subschicht, TDirections direction,
                          const String& dictionary);
  void Clear() { items_.clear(); }
  // Frees the sub-layers from the index on.
  void TruncateTo(int count) {
    if (count >= 0 && count < Count()) items_.resize(size_t(count));
  }
  int Count() const { return int(items_.size()); }
  TSubSchicht* Item(int index) const {
    return index >= 0 && index < Count() ? items_[size_t(index)].get() : nullptr;
  }

 private:
  std::vector<std::unique_ptr<TSubSchicht>> items_;
};

// The field a class sign names: descriptor, German name and log prefix.
struct TSep3FieldSign {
  const char16_t* Sign;
  const char16_t* Descriptor;
  const char16_t* Name;
  const char16_t* LogPrefix;
};
// The eleven class signs, the nine with a target field first.
const std::vector<TSep3FieldSign>& Sep3FieldSigns();
// The sign of a field descriptor ("P:" for "S3PETRO"); empty when none.
String Sep3SignOfField(StringView descriptor);
// The log prefix of a field ("Petrografie => "); empty when it has none.
String Sep3LogPrefix(StringView descriptor);

// Limits of one field text: longer texts and deeper trees are not converted.
inline constexpr size_t kSep3MaxFieldText = 4096;
// The repair loop ends after this many repairs; the error that remains is
// reported with the limit and is its result.
inline constexpr int kSep3MaxRepairs = 200;
// The errors of a text the code tree cannot hold: a character the tree uses
// as a mark of its own (named with the part of the text that holds it), and
// a text listed or nested beyond the tree builder's bounds.
inline constexpr uint16_t kSep3MarkCharacterMessage = 61921;
inline constexpr uint16_t kSep3TooLongMessage = 61922;
// The bounds that message names, as the tree builder holds them: each code
// of a list and each pair of brackets is one level of the tree below its
// root, so a list standing alone takes as many codes as the tree has
// levels, and brackets nest one level less, the innermost code taking the
// last one.
inline constexpr int32_t kSep3MaxListCodes = TStavix_FormelTree::kMaxNestingDepth;
inline constexpr int32_t kSep3MaxBracketNesting = TStavix_FormelTree::kMaxNestingDepth - 1;

class TSEP3TreeConverter {
 public:
  // The tree, statistic, options and transformer stay the caller's; options
  // and transformer may be absent.
  TSEP3TreeConverter(TStavixTreeSEP3& tree, TLayerStatistic& statistic, TSClass_ObjectConvertOptions* options,
                     TSClass_SvzCodeTransformer* transformer, bool withInterpretation);
  ~TSEP3TreeConverter();
  TSEP3TreeConverter(const TSEP3TreeConverter&) = delete;
  TSEP3TreeConverter& operator=(const TSEP3TreeConverter&) = delete;

  // First pass of a field text: preparation, tree, code tables, sub-layers,
  // free texts and errata; the result in Hauptschicht().FSchicht.
  void CreateTreeSEP1SEP3Prepare(const String& defDict, const String& inhalt, double ok, double uk);
  // Second pass over the first pass's text: check and repair only; the
  // result stays empty while an error remains (StatisticObj().FHSErrCode).
  void CreateTreeSEP1SEP3Modify(const String& defDict, const String& inhalt, double ok, double uk);
  // The whole conversion in one pass.
  void CreateTreeSEP1SEP3(const String& defDict, const String& inhalt, double ok, double uk);
  // The text with its codes converted through the CODE tables only.
  String CreateTreeSEPModify(const String& defDict, const String& inhalt);
  // The report of the main layer; empties the free-text and action lists.
  String GetMessageText(const String& errorMessage);
  String OrgSchichtText() const;
  void SetOriginal(const TSClass_Record& ds, int layerOffset);
  void GetOriginal(TSClass_Record& ds, int layerOffset) const;

  // Converts every extracted sub-layer.
  void MakeSublayers(double ok, double uk);
  // Moves petrogenetic terms of the genesis into a petrography without main
  // rock; true when both texts changed.
  bool ExtractPetroFromGenese(String& petro, String& genese);

  int SubLayerCount() const { return FSubschichtList.Count(); }
  TSubSchicht* GetSubLayer(int index) const { return FSubschichtList.Item(index); }
  void ClearSubLayers() { FSubschichtList.Clear(); }

  TSchicht& Hauptschicht() { return FHauptschicht; }
  const StringList& KlarList() const { return FKlarList; }
  const StringList& ErrList() const { return FErrList; }
  const StringList& ActList() const { return FActList; }
  // Empties the free-text, error and action lists of the layer.
  void ClearMessageLists() {
    FKlarList.clear();
    FErrList.clear();
    FActList.clear();
  }
  TOriginalLayer& Original() { return FOriginal; }
  TLayerStatistic& StatisticObj() { return m_stat; }
  TLayerDescriptionSplitter& Splitter() { return m_Splitter; }

  // One group of DABO lines: the group key and the lines of the attributes
  // of the code that names it.
  struct TDABOSubList {
    String Key;
    StringList Lines;
  };
  // The codes of the current tree as lines of the conversion list (fields
  // joined by "|", field 0 the code): mode 1 the lines of the codes as
  // they stand, mode 0 with the quantity written into fields 4 or 8 and
  // the attributes of a code with a group key in a sub-list of their own.
  void GetDABOText(StringList& svList, std::vector<TDABOSubList>& subSVList, const StringList& convertList,
                   uint8_t modus) const;

  // ---- writing a tree back as text (non-destructive)
  static String TreeText(const TSClass_StavixTreeNode* start);

 private:
  friend struct TSep3Rules;
  TSClass_Dictionary* FDictionary = nullptr;
  String FDefDict;  // the descriptor of the field being converted
  TSchicht FHauptschicht{TLayerType::ltMainLayer};
  String FInpString;
  TSClass_SvzCodeTransformer* FSvzCodeTransformer;
  TSClass_ObjectConvertOptions* FObjectConvertOptions;
  StringList FKlarList, FErrList, FActList;
  TOriginalLayer FOriginal;
  bool FWithInterpretation;
  TSchichtList FSubschichtList;
  TLayerStatistic& m_stat;
  TLayerDescriptionSplitter m_Splitter;
  TStavixTreeSEP3& m_Tree;
};

class TSClass_ObjectConversion;

// One field text converted as the object conversion converts it: the first
// pass, the second pass on a non-empty result and the sub-layers.
struct TSep3FieldConversion {
  String Text;          // the SEP3 text; empty while an error remains
  StringList Errata;    // entries of other fields found by the first pass
  int32_t ErrorNumber = 0;
  bool Kept = false;    // the original is to be written unconverted
  String Report;        // the report of the layer
  int SubLayers = 0;
  // One line a converted sub-layer: former, text (or "!" and its error
  // number) and its errata.
  StringList SubLayerLines;
};
// With a conversion, its options and layer-description transformer apply.
TSep3FieldConversion ConvertSep3FieldText(const String& field, const String& text, double top, double bottom,
                                          TSClass_ObjectConversion* conversion);

}  // namespace stavix
