// The algebra of unit expressions: a unit is defined as an expression over
// other units and base units ("km" as "1000 * m", a temperature through an
// affine map). Both sides of a conversion are parsed into trees, every
// defined unit is replaced by its definition, the quotient is simplified,
// and the result must reduce to a factor or to an affine map.
//
// The trees are plain objects owned by the caller; every conversion parses
// and simplifies afresh, so concurrent conversions over one read-only
// symbol source are independent.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

// Where unit names and their definitions come from (the unit catalogue).
class SymbolSource {
 public:
  virtual ~SymbolSource() = default;
  // The name may stand as a unit in an expression.
  virtual bool ExistsSymbol(const String& name) const = 0;
  // The name has a definition.
  virtual bool ExistsRule(const String& name) const = 0;
  // The definition, itself a unit expression (asked only after ExistsRule).
  virtual String GetResult(const String& name) const = 0;
};

enum class TUnitConversionResult : uint8_t { Success, FailedParsing, FailedConverting, InternalError };

struct TUnitConversionProtocol {
  String Reason;
  TUnitConversionResult Code = TUnitConversionResult::Success;
  String Term;
  int32_t PositionHint = 0;  // 1-based position in Term
};

class TNodeMathEnv;
class TNodeBase;
using TNodePtr = std::unique_ptr<TNodeBase>;

// The node kinds (the class of a node, for function look-up and wildcards).
enum class TNodeKind : uint8_t {
  Base,
  Constant,
  Unit,
  Alias,
  Wildcard,
  Function,
  OperatorFunction,
  Sum,
  Product,
  Division,
  Power,
  FactoryFunction,
  AffineFunction,
  AffineConstant
};
// The kind itself or one derived from it.
bool NodeKindInheritsFrom(TNodeKind kind, TNodeKind ancestor);

class TNodeBase {
 public:
  TNodeBase() = default;
  TNodeBase(const TNodeBase&) = delete;
  TNodeBase& operator=(const TNodeBase&) = delete;
  virtual ~TNodeBase() = default;

  virtual TNodeKind Kind() const { return TNodeKind::Base; }
  virtual String ClassName() const { return u"TNodeBase"; }
  // Structural equality (a wildcard remembers what it matched).
  virtual bool Compare(TNodeBase& other) = 0;
  virtual TNodePtr Clone() const = 0;
  // The simplified node; takes the node and answers it or its replacement.
  static TNodePtr Normalize(TNodePtr node, TNodeMathEnv& env, TUnitConversionProtocol& protocol);
  // Splices nested nodes of the same kind into this one.
  virtual void Flatten() {}
  // The class name with the children's texts in parentheses.
  virtual String ToString() const;
  virtual int GetPrecedence() const { return 0; }

  // Parses a whole unit expression; nil for an empty text or a parse error
  // (reported in the protocol).
  static TNodePtr Parse(const String& text, TNodeMathEnv& env, TUnitConversionProtocol& protocol);

  TNodeBase* parent = nullptr;  // not owned
  std::vector<TNodePtr> children;

  int ChildCount() const { return int(children.size()); }
  TNodeBase* Child(int index) const { return children.at(size_t(index)).get(); }
  void NormalizeChildren(TNodeMathEnv& env, TUnitConversionProtocol& protocol);
  void InsertChild(int index, TNodePtr node);
  void AddChild(TNodePtr node);
  TNodePtr ExtractChild(int index);
  TNodePtr ExtractChild(const TNodeBase* node);

 protected:
  // Normalisation of this kind; self is this node, handed over.
  virtual TNodePtr DoNormalize(TNodePtr self, TNodeMathEnv& env, TUnitConversionProtocol& protocol);
  void CloneChildrenInto(TNodeBase& copy) const;
  // Moves the children of every child of that kind up in its place (a sum of
  // sums becomes one sum), keeping their order.
  void FlattenChildrenOfKind(TNodeKind kind);
  // Multiset match of the children: every child finds an unused partner.
  bool ChildrenMatchAsMultiset(TNodeBase& other);
};

class TConstant : public TNodeBase {
 public:
  explicit TConstant(double v) : value(v) {}
  TNodeKind Kind() const override { return TNodeKind::Constant; }
  String ClassName() const override { return u"TConstant"; }
  bool Compare(TNodeBase& other) override;
  TNodePtr Clone() const override { return std::make_unique<TConstant>(value); }
  String ToString() const override;
  double value;
};

class TUnit : public TNodeBase {
 public:
  explicit TUnit(String name) : unitName(std::move(name)) {}
  TNodeKind Kind() const override { return TNodeKind::Unit; }
  String ClassName() const override { return u"TUnit"; }
  bool Compare(TNodeBase& other) override;
  TNodePtr Clone() const override { return std::make_unique<TUnit>(unitName); }
  String ToString() const override { return unitName; }
  String unitName;

 protected:
  TNodePtr DoNormalize(TNodePtr self, TNodeMathEnv& env, TUnitConversionProtocol& protocol) override;
};

// Stands for another node (not owned) in a pattern.
class TAlias : public TNodeBase {
 public:
  explicit TAlias(TNodeBase* a) : alias(a) {}
  TNodeKind Kind() const override { return TNodeKind::Alias; }
  String ClassName() const override { return u"TAlias"; }
  bool Compare(TNodeBase& other) override { return alias && alias->Compare(other); }
  TNodePtr Clone() const override { return alias ? alias->Clone() : nullptr; }
  TNodeBase* alias;
};

// Matches any node of the supported kinds and remembers it.
class TWildcard : public TNodeBase {
 public:
  explicit TWildcard(std::vector<TNodeKind> kinds) : supportList(std::move(kinds)) {}
  TNodeKind Kind() const override { return TNodeKind::Wildcard; }
  String ClassName() const override { return u"TWildcard"; }
  bool Compare(TNodeBase& other) override;
  TNodePtr Clone() const override { return std::make_unique<TWildcard>(supportList); }
  TNodeBase* match = nullptr;  // not owned
  std::vector<TNodeKind> supportList;
};

class TFunction : public TNodeBase {
 public:
  TNodeKind Kind() const override { return TNodeKind::Function; }
  String ClassName() const override { return u"TFunction"; }
};

class TOperatorFunction : public TFunction {
 public:
  TNodeKind Kind() const override { return TNodeKind::OperatorFunction; }
  String ClassName() const override { return u"TOperatorFunction"; }
};

class TSum : public TOperatorFunction {
 public:
  TNodeKind Kind() const override { return TNodeKind::Sum; }
  String ClassName() const override { return u"TSum"; }
  int GetPrecedence() const override { return 5; }
  bool Compare(TNodeBase& other) override;
  TNodePtr Clone() const override;
  void Flatten() override;

 protected:
  TNodePtr DoNormalize(TNodePtr self, TNodeMathEnv& env, TUnitConversionProtocol& protocol) override;
};

class TProduct : public TOperatorFunction {
 public:
  TNodeKind Kind() const override { return TNodeKind::Product; }
  String ClassName() const override { return u"TProduct"; }
  int GetPrecedence() const override { return 8; }
  bool Compare(TNodeBase& other) override;
  TNodePtr Clone() const override;
  void Flatten() override;

 protected:
  TNodePtr DoNormalize(TNodePtr self, TNodeMathEnv& env, TUnitConversionProtocol& protocol) override;
};

class TDivision : public TOperatorFunction {
 public:
  TNodeKind Kind() const override { return TNodeKind::Division; }
  String ClassName() const override { return u"TDivision"; }
  int GetPrecedence() const override { return 8; }
  bool Compare(TNodeBase& other) override;
  TNodePtr Clone() const override;

 protected:
  TNodePtr DoNormalize(TNodePtr self, TNodeMathEnv& env, TUnitConversionProtocol& protocol) override;
};

class TPower : public TOperatorFunction {
 public:
  TNodeKind Kind() const override { return TNodeKind::Power; }
  String ClassName() const override { return u"TPower"; }
  int GetPrecedence() const override { return 10; }
  bool Compare(TNodeBase& other) override;
  TNodePtr Clone() const override;

 protected:
  TNodePtr DoNormalize(TNodePtr self, TNodeMathEnv& env, TUnitConversionProtocol& protocol) override;
};

class TFactoryFunction : public TFunction {
 public:
  TNodeKind Kind() const override { return TNodeKind::FactoryFunction; }
  String ClassName() const override { return u"TFactoryFunction"; }
};

// MakeAffine(offset, factor).
class TAffineFunction : public TFactoryFunction {
 public:
  TNodeKind Kind() const override { return TNodeKind::AffineFunction; }
  String ClassName() const override { return u"TAffineFunction"; }
  bool Compare(TNodeBase& other) override { return other.Kind() == TNodeKind::AffineFunction; }
  TNodePtr Clone() const override;

 protected:
  TNodePtr DoNormalize(TNodePtr self, TNodeMathEnv& env, TUnitConversionProtocol& protocol) override;
};

// The map x -> (x + offset) * factor.
class TAffineConstant : public TNodeBase {
 public:
  TAffineConstant(double o = 0, double f = 1) : offset(o), factor(f) {}
  TNodeKind Kind() const override { return TNodeKind::AffineConstant; }
  String ClassName() const override { return u"TAffineConstant"; }
  bool Compare(TNodeBase& other) override;
  TNodePtr Clone() const override { return std::make_unique<TAffineConstant>(offset, factor); }
  String ToString() const override;

  double Transform(double x) const { return (x + offset) * factor; }
  // The inverse map, in the same form.
  void Invert();
  // The map first this one, then the other.
  void Multiply(const TAffineConstant& other);

  double offset, factor;
};

// The functions an expression may call by name.
class IFunctionSource {
 public:
  virtual ~IFunctionSource() = default;
  // The kind of node the function builds; Base when the name is no function.
  virtual TNodeKind FindFunction(const String& name) const = 0;
};

// What a parse and a normalisation work with: the symbols, the functions and
// the units being resolved (a unit met again while its own definition is
// being resolved is a circular definition).
//
// Bounds: an expression holds at most kMaxUnitOperators operators and
// kMaxUnitExpressionLength characters (else it fails to parse); definitions
// nest at most kMaxUnitDefinitionDepth deep, and the definitions taken into
// one conversion add at most kMaxUnitExpandedNodes nodes (else the conversion
// fails). Each definition is expanded and simplified once per environment and
// copied where it is used again, so definitions built on each other twice
// over cost their number, not two to the power of their depth.
constexpr size_t kMaxUnitOperators = 256;
constexpr size_t kMaxUnitExpressionLength = 4096;
constexpr size_t kMaxUnitDefinitionDepth = 32;
constexpr size_t kMaxUnitExpandedNodes = 4096;

class TNodeMathEnv : public IFunctionSource {
 public:
  explicit TNodeMathEnv(const SymbolSource& s) : symbols(&s) {}
  TNodeKind FindFunction(const String& name) const override;

  const SymbolSource* symbols;
  const IFunctionSource* functions = this;
  std::vector<String> resolving;
  // The simplified definitions met so far, by unit name.
  std::map<String, TNodePtr> expanded;
  size_t expandedNodes = 0;
};

// Parses a whole unit expression (the same as TNodeBase::Parse).
TNodePtr ParseUnitExpression(TNodeMathEnv& env, const String& text, TUnitConversionProtocol& protocol);

// The conversion from one parsed expression to another; false (protocol
// filled) when the quotient reduces to neither a factor nor an affine map.
bool FindNodeConversion(const SymbolSource& symbols, const TNodeBase& fromNode, const TNodeBase& toNode,
                        TUnitConversionProtocol& protocol, std::unique_ptr<TAffineConstant>& affine);
// Parses both texts and derives the conversion; the result belongs to the caller.
bool FindUnitConversion(const SymbolSource& symbols, const String& fromText, const String& toText,
                        TUnitConversionProtocol& protocol, std::unique_ptr<TAffineConstant>& affine);

}  // namespace stavix
