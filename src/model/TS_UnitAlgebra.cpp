/*
 * Works out how a value in one unit expression converts to another, as a map x -> (x + offset) *
 * factor. A text is parsed into a tree of owned nodes; normalizing then replaces units by their
 * definitions and folds powers, constants and affine maps. A conversion exists when source divided
 * by target shrinks to one number or one affine map. Normalizing consumes a node and hands back
 * its replacement, so callers keep only the result. One TNodeMathEnv serves a whole run: it caches
 * expanded definitions, tracks those being resolved and counts expanded nodes against a limit.
 */
#include "model/TS_UnitAlgebra.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

#include "core/Variant.h"

namespace stavix {

namespace {

// A unit met again while its own definition is being resolved.
struct ECircularUnitDefinition : std::exception {
  explicit ECircularUnitDefinition(String n) : name(std::move(n)) {}
  const char* what() const noexcept override { return "circular unit definition"; }
  // Carried along because FindNodeConversion quotes the unit in the protocol, which what() could
  // not supply.
  String name;
};

// Definitions nested deeper, or expanding to more nodes, than a conversion takes.
struct EUnitDefinitionTooLarge : std::exception {
  explicit EUnitDefinitionTooLarge(String r) : reason(std::move(r)) {}
  const char* what() const noexcept override { return "unit definition too large"; }
  String reason;
};

// Walks the tree with its own stack instead of recursion, so a deep tree costs no call depth. The
// root counts too: 1000 * m is a product with two children, hence 3.
size_t CountUnitNodes(const TNodeBase& root) {
  size_t n = 0;
  std::vector<const TNodeBase*> open{&root};
  while (!open.empty()) {
    const TNodeBase* node = open.back();
    open.pop_back();
    ++n;
    for (const auto& c : node->children) open.push_back(c.get());
  }
  return n;
}

// One step up the kind hierarchy, for example Sum, OperatorFunction, Function, Base. A kind
// without a case goes straight to Base, so a new operator kind needs a case here before it matches
// its group.
TNodeKind ParentNodeKind(TNodeKind k) {
  switch (k) {
    case TNodeKind::OperatorFunction:
    case TNodeKind::FactoryFunction: return TNodeKind::Function;
    case TNodeKind::Sum:
    case TNodeKind::Product:
    case TNodeKind::Division:
    case TNodeKind::Power: return TNodeKind::OperatorFunction;
    case TNodeKind::AffineFunction: return TNodeKind::FactoryFunction;
    default: return TNodeKind::Base;
  }
}

bool IsUnitConstant(const TNodeBase* n, double v) {
  // The exact comparison suits whole exponents, whose sums are exact: 1 + -1 gives precisely 0. A
  // null node does not match.
  return n && n->Kind() == TNodeKind::Constant && static_cast<const TConstant*>(n)->value == v;
}

// The cast is unchecked: callers must have tested the kind first.
double UnitConstantValue(const TNodeBase* n) { return static_cast<const TConstant*>(n)->value; }

TNodePtr MakeUnitPower(TNodePtr base, TNodePtr exponent) {
  auto p = std::make_unique<TPower>();
  p->AddChild(std::move(base));
  p->AddChild(std::move(exponent));
  return p;
}

String UnitNumberText(double v) { return FloatToStrGeneral(v, 15); }

}  // namespace

bool NodeKindInheritsFrom(TNodeKind kind, TNodeKind ancestor) {
  for (TNodeKind k = kind;; k = ParentNodeKind(k)) {
    // A kind counts as its own ancestor. Testing for the match before the end of the chain also
    // lets Base match each kind, which the wildcard in TProduct::DoNormalize relies on.
    if (k == ancestor) return true;
    if (k == TNodeKind::Base) return false;
  }
}

// ----------------------------------------------------------------------------- TNodeBase

String TNodeBase::ToString() const {
  String s = ClassName() + u"(";
  for (size_t i = 0; i < children.size(); ++i) {
    if (i) s += u", ";
    s += children[i]->ToString();
  }
  return s + u")";
}

TNodePtr TNodeBase::Normalize(TNodePtr node, TNodeMathEnv& env, TUnitConversionProtocol& protocol) {
  if (!node) return node;
  TNodeBase* raw = node.get();
  // The node receives ownership of itself, which keeps it alive while its own method runs. It may
  // return itself, one of its children or a new node; in the last two cases the old node dies with
  // the call, so no pointer to it may be kept.
  return raw->DoNormalize(std::move(node), env, protocol);
}

TNodePtr TNodeBase::DoNormalize(TNodePtr self, TNodeMathEnv&, TUnitConversionProtocol&) { return self; }

void TNodeBase::NormalizeChildren(TNodeMathEnv& env, TUnitConversionProtocol& protocol) {
  for (auto& c : children) {
    // The result may be a different node, so the slot is refilled and the parent link set again.
    c = Normalize(std::move(c), env, protocol);
    c->parent = this;
  }
}

void TNodeBase::InsertChild(int index, TNodePtr node) {
  // Must happen before the move, which leaves node empty. The vector owns the children, while
  // parent is only a back pointer that the parser climbs.
  node->parent = this;
  children.insert(children.begin() + index, std::move(node));
}

void TNodeBase::AddChild(TNodePtr node) {
  node->parent = this;
  children.push_back(std::move(node));
}

TNodePtr TNodeBase::ExtractChild(int index) {
  // at() rejects a bad index before anything changes; a negative one becomes a huge size_t and is
  // rejected as well.
  TNodePtr n = std::move(children.at(size_t(index)));
  children.erase(children.begin() + index);
  n->parent = nullptr;
  return n;
}

TNodePtr TNodeBase::ExtractChild(const TNodeBase* node) {
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i].get() == node) return ExtractChild(int(i));
  return nullptr;
}

// Replaces each child of the given kind by that child's own children, at the same place, because
// factor order matters for affine maps. With [a, (b, c), d] the nested node at index 1 gives [a,
// b, c, d].
void TNodeBase::FlattenChildrenOfKind(TNodeKind kind) {
  for (size_t i = 0; i < children.size();) {
    if (children[i]->Kind() != kind) {
      ++i;
      continue;
    }
    TNodePtr nested = ExtractChild(int(i));
    const size_t n = nested->children.size();
    for (size_t k = 0; k < n; ++k) InsertChild(int(i + k), nested->ExtractChild(0));
    // Steps over the spliced nodes, so only one level is opened. The normalize methods call this
    // after their children have been normalized.
    i += n;
  }
}

void TNodeBase::CloneChildrenInto(TNodeBase& copy) const {
  for (const auto& c : children) copy.AddChild(c->Clone());
}

// Order does not matter, but repeats do: each child of other can be claimed once. x*x does not
// match x*y, since the second x finds no free partner, and the final check rejects children left
// over in other.
bool TNodeBase::ChildrenMatchAsMultiset(TNodeBase& other) {
  std::vector<bool> used(other.children.size(), false);
  for (auto& c : children) {
    bool found = false;
    for (size_t j = 0; j < other.children.size() && !found; ++j)
      if (!used[j] && c->Compare(*other.children[j])) used[j] = found = true;
    if (!found) return false;
  }
  return std::all_of(used.begin(), used.end(), [](bool u) { return u; });
}

// ----------------------------------------------------------------------------- leaves

bool TConstant::Compare(TNodeBase& other) {
  return other.Kind() == TNodeKind::Constant && UnitConstantValue(&other) == value;
}

String TConstant::ToString() const { return UnitNumberText(value); }

bool TUnit::Compare(TNodeBase& other) {
  return other.Kind() == TNodeKind::Unit && static_cast<TUnit&>(other).unitName == unitName;
}

TNodePtr TUnit::DoNormalize(TNodePtr self, TNodeMathEnv& env, TUnitConversionProtocol& protocol) {
  // A unit without a rule is a base unit and stays in the tree.
  if (!env.symbols->ExistsRule(unitName)) return self;
  auto known = env.expanded.find(unitName);
  if (known == env.expanded.end()) {
    // A unit enters the cache only once its definition is finished, so meeting it on this stack
    // means a loop. With a = 2*b and b = 3*a, resolving a leads to b and back to a, which throws
    // here.
    if (std::find(env.resolving.begin(), env.resolving.end(), unitName) != env.resolving.end())
      throw ECircularUnitDefinition(unitName);
    if (env.resolving.size() >= kMaxUnitDefinitionDepth)
      throw EUnitDefinitionTooLarge(u"Die Einheit '" + unitName + u"' ist tiefer als " +
                                    IntToStr(int(kMaxUnitDefinitionDepth)) + u" Stufen definiert.");
    TNodePtr definition = Parse(env.symbols->GetResult(unitName), env, protocol);
    // A definition that is empty, cannot be parsed or merely names the unit itself does not
    // expand. The null entry stored below remembers this, so the text is parsed once per
    // environment.
    if (definition && !definition->Compare(*self)) {
      env.resolving.push_back(unitName);
      struct Pop {
        std::vector<String>& stack;
        // Runs on exceptions too, so the stack stays balanced when a nested definition throws.
        ~Pop() { stack.pop_back(); }
      } pop{env.resolving};
      definition = Normalize(std::move(definition), env, protocol);
    } else {
      definition.reset();  // the unit stands for itself
    }
    // Stored after the recursion, which may itself have added entries; the iterator is therefore
    // taken from emplace and not from the earlier lookup.
    known = env.expanded.emplace(unitName, std::move(definition)).first;
  }
  if (!known->second) return self;
  // Each use counts, cached or not, because each one copies the whole definition. Sums of units
  // are not merged, so a chain of definitions of the form b = a+a doubles at every level; checking
  // before the copy stops that growth early.
  env.expandedNodes += CountUnitNodes(*known->second);
  if (env.expandedNodes > kMaxUnitExpandedNodes)
    throw EUnitDefinitionTooLarge(u"Die Definitionen der Einheiten ergeben mehr als " +
                                  IntToStr(int(kMaxUnitExpandedNodes)) + u" Glieder.");
  // A copy is handed out because the caller takes ownership and may take the tree apart, while the
  // cached one must stay whole.
  return known->second->Clone();
}

bool TWildcard::Compare(TNodeBase& other) {
  for (TNodeKind k : supportList)
    if (NodeKindInheritsFrom(other.Kind(), k)) {
      // Points into the tree that was compared without owning it, so it is valid only as long as
      // that node lives.
      match = &other;
      return true;
    }
  return false;
}

bool TAffineConstant::Compare(TNodeBase& other) {
  if (other.Kind() != TNodeKind::AffineConstant) return false;
  auto& o = static_cast<TAffineConstant&>(other);
  return o.offset == offset && o.factor == factor;
}

String TAffineConstant::ToString() const {
  String s = u"x->";
  if (offset != 0) s += u"(";
  s += u"x";
  // A plus is written only for a positive offset, as a negative number brings its own sign: offset
  // -32 and factor 0.5 read x->(x-32)*0.5.
  if (offset > 0) s += u"+";
  if (offset != 0) s += UnitNumberText(offset) + u")";
  if (factor != 1) s += u"*" + UnitNumberText(factor);
  return s;
}

void TAffineConstant::Invert() {
  // From y = (x + o) * f follows x = (y - f*o) / f. The offset has to be computed first, while
  // factor still holds the old value. Offset 10 and factor 2 become -20 and 0.5: 5 maps to 30, and
  // 30 back to 5.
  offset = -factor * offset;
  factor = 1 / factor;
}

// Composes the maps with this one applied first: ((x + o1) * f1 + o2) * f2 equals (x + o1 + o2/f1)
// * f1*f2. The offset again needs the factor from before the update.
void TAffineConstant::Multiply(const TAffineConstant& other) {
  offset = other.offset / factor + offset;
  factor = factor * other.factor;
}

// ----------------------------------------------------------------------------- sums

bool TSum::Compare(TNodeBase& other) { return other.Kind() == TNodeKind::Sum && ChildrenMatchAsMultiset(other); }

TNodePtr TSum::Clone() const {
  auto c = std::make_unique<TSum>();
  CloneChildrenInto(*c);
  return c;
}

void TSum::Flatten() { FlattenChildrenOfKind(TNodeKind::Sum); }

TNodePtr TSum::DoNormalize(TNodePtr self, TNodeMathEnv& env, TUnitConversionProtocol& protocol) {
  NormalizeChildren(env, protocol);
  Flatten();
  double sum = 0;
  // Tells a total of zero from no constants at all. For 1 + -1 a constant 0 must remain, which
  // TPower then turns into 1, whereas a sum of units alone gets no extra 0.
  bool any = false;
  for (size_t i = 0; i < children.size();) {
    if (children[i]->Kind() == TNodeKind::Constant) {
      sum += UnitConstantValue(children[i].get());
      any = true;
      ExtractChild(int(i));
    } else {
      ++i;
    }
  }
  if (any) InsertChild(0, std::make_unique<TConstant>(sum));
  if (children.size() == 1) return ExtractChild(0);
  return self;
}

// ----------------------------------------------------------------------------- products

bool TProduct::Compare(TNodeBase& other) {
  return other.Kind() == TNodeKind::Product && other.children.size() == children.size() &&
         ChildrenMatchAsMultiset(other);
}

TNodePtr TProduct::Clone() const {
  auto c = std::make_unique<TProduct>();
  CloneChildrenInto(*c);
  return c;
}

void TProduct::Flatten() { FlattenChildrenOfKind(TNodeKind::Product); }

// Traced for km to m with km = 1000*m: the factors 1000, m and m^-1 become 1000^1 and m^(1 + -1),
// these reduce to 1000 and 1, and the constants fold to 1000, which replaces the product.
TNodePtr TProduct::DoNormalize(TNodePtr self, TNodeMathEnv& env, TUnitConversionProtocol& protocol) {
  NormalizeChildren(env, protocol);
  Flatten();

  // Powers of equal bases are collected into one power with the sum of the
  // exponents (x * x^2 becomes x^(1+2)).
  std::vector<TNodePtr> rest;
  while (!children.empty()) rest.push_back(ExtractChild(0));
  size_t next = 0;
  while (next < rest.size()) {
    TNodePtr first = std::move(rest[next++]);
    TNodePtr base, exponent;
    if (first->Kind() == TNodeKind::Power && first->children.size() == 2) {
      base = first->ExtractChild(0);
      exponent = first->ExtractChild(0);
    } else {
      base = std::move(first);
      exponent = std::make_unique<TConstant>(1);
    }
    auto sum = std::make_unique<TSum>();
    sum->AddChild(std::move(exponent));
    // The pattern matches base^anything. It refers to base by raw pointer, so base may move into
    // the new power only after the search has ended.
    TPower pattern;
    pattern.AddChild(std::make_unique<TAlias>(base.get()));
    pattern.AddChild(std::make_unique<TWildcard>(std::vector<TNodeKind>{TNodeKind::Base}));
    for (size_t i = next; i < rest.size();) {
      if (base->Compare(*rest[i])) {
        // A bare factor equal to the base counts as exponent 1.
        sum->AddChild(std::make_unique<TConstant>(1));
      } else if (pattern.Compare(*rest[i])) {
        sum->AddChild(rest[i]->ExtractChild(1));
      } else {
        ++i;
        continue;
      }
      // The next factor slides into position i, so the index does not advance here.
      rest.erase(rest.begin() + std::ptrdiff_t(i));
    }
    AddChild(MakeUnitPower(std::move(base), std::move(sum)));
  }
  // Adds up the collected exponents and turns x^1 back into x and x^0 into 1. This has to come
  // before the loop below, which sees only finished constants and affine maps.
  NormalizeChildren(env, protocol);

  // Constant factors and affine maps are composed in factor order into one
  // map: a constant c is the map x -> x * c. The factors of the source unit
  // come before those of the target, so a scaled source is scaled before an
  // affine map applies and a scaled target after it.
  TAffineConstant map(0, 1);
  bool anyConstant = false, anyAffine = false;
  for (size_t i = 0; i < children.size();) {
    TNodeBase* c = children[i].get();
    if (c->Kind() == TNodeKind::Constant) {
      map.Multiply(TAffineConstant(0, UnitConstantValue(c)));
      anyConstant = true;
    } else if (c->Kind() == TNodeKind::AffineConstant) {
      map.Multiply(*static_cast<TAffineConstant*>(c));
      anyAffine = true;
    } else {
      ++i;
      continue;
    }
    ExtractChild(int(i));
  }
  // A single affine factor makes the whole result affine, with the plain constants already worked
  // into the map. Otherwise the map is a pure factor and a constant is enough.
  if (anyAffine)
    InsertChild(0, std::make_unique<TAffineConstant>(map.offset, map.factor));
  else if (anyConstant)
    InsertChild(0, std::make_unique<TConstant>(map.factor));
  if (children.size() == 1) return ExtractChild(0);
  return self;
}

// ----------------------------------------------------------------------------- divisions and powers

bool TDivision::Compare(TNodeBase& other) {
  return other.Kind() == TNodeKind::Division && children.size() == 2 && other.children.size() == 2 &&
         children[0]->Compare(*other.children[0]) && children[1]->Compare(*other.children[1]);
}

TNodePtr TDivision::Clone() const {
  auto c = std::make_unique<TDivision>();
  CloneChildrenInto(*c);
  return c;
}

// Rewrites a/b as a * b^-1, so that only products and powers need folding rules. The numerator
// must come first, because affine factors are applied in order.
TNodePtr TDivision::DoNormalize(TNodePtr self, TNodeMathEnv& env, TUnitConversionProtocol& protocol) {
  if (children.size() != 2) return self;
  auto product = std::make_unique<TProduct>();
  product->AddChild(ExtractChild(0));
  // Index 0 again, since the numerator has already been taken out.
  product->AddChild(MakeUnitPower(ExtractChild(0), std::make_unique<TConstant>(-1)));
  return Normalize(std::move(product), env, protocol);
}

bool TPower::Compare(TNodeBase& other) {
  return other.Kind() == TNodeKind::Power && children.size() == 2 && other.children.size() == 2 &&
         children[0]->Compare(*other.children[0]) && children[1]->Compare(*other.children[1]);
}

TNodePtr TPower::Clone() const {
  auto c = std::make_unique<TPower>();
  CloneChildrenInto(*c);
  return c;
}

TNodePtr TPower::DoNormalize(TNodePtr self, TNodeMathEnv& env, TUnitConversionProtocol& protocol) {
  NormalizeChildren(env, protocol);
  if (children.size() != 2) return self;
  TNodeBase* b = children[0].get();
  TNodeBase* e = children[1].get();
  if (b->Kind() == TNodeKind::Constant && e->Kind() == TNodeKind::Constant)
    return std::make_unique<TConstant>(std::pow(UnitConstantValue(b), UnitConstantValue(e)));
  // Of the affine powers, exponent -1 is resolved to a map here; it is what dividing by a unit
  // with an offset produces.
  if (IsUnitConstant(e, -1) && b->Kind() == TNodeKind::AffineConstant) {
    TNodePtr inverse = ExtractChild(0);
    static_cast<TAffineConstant*>(inverse.get())->Invert();
    return inverse;
  }
  if (IsUnitConstant(e, 0)) return std::make_unique<TConstant>(1);
  if (IsUnitConstant(e, 1)) return ExtractChild(0);
  // For (s^-1)^-1 the new exponent is the product -1 * -1. It folds to 1, and normalizing the new
  // power leaves plain s.
  if (b->Kind() == TNodeKind::Power && b->children.size() == 2) {
    // (c^f)^e = c^(f*e)
    TNodePtr inner = ExtractChild(0);
    TNodePtr outerExponent = ExtractChild(0);
    auto exponent = std::make_unique<TProduct>();
    TNodePtr c = inner->ExtractChild(0);
    exponent->AddChild(inner->ExtractChild(0));
    exponent->AddChild(std::move(outerExponent));
    return Normalize(MakeUnitPower(std::move(c), std::move(exponent)), env, protocol);
  }
  if (b->Kind() == TNodeKind::Product) {
    // (x*y)^e = x^e * y^e; the inverse of a composition applies its maps in
    // reverse order, so for e = -1 the factors are reversed.
    const bool inverse = IsUnitConstant(e, -1);
    TNodePtr product = ExtractChild(0);
    TNodePtr exponent = ExtractChild(0);
    std::vector<TNodePtr> factors;
    while (!product->children.empty()) factors.push_back(product->ExtractChild(0));
    // If 2 * A means doubling and then applying A, undoing it takes A^-1 first and halving second.
    if (inverse) std::reverse(factors.begin(), factors.end());
    for (size_t i = 0; i < factors.size(); ++i)
      product->AddChild(MakeUnitPower(std::move(factors[i]), i + 1 < factors.size() ? exponent->Clone() : std::move(exponent)));
    // Only the factors are normalized here. An enclosing product flattens this one into itself and
    // collects equal bases.
    product->NormalizeChildren(env, protocol);
    return product;
  }
  return self;
}

// ----------------------------------------------------------------------------- functions

TNodePtr TAffineFunction::Clone() const {
  auto c = std::make_unique<TAffineFunction>();
  CloneChildrenInto(*c);
  return c;
}

TNodePtr TAffineFunction::DoNormalize(TNodePtr self, TNodeMathEnv& env, TUnitConversionProtocol& protocol) {
  NormalizeChildren(env, protocol);
  // The arguments are offset and factor, in that order. They may be expressions as long as they
  // reduce to numbers, such as 5/9 for the factor; otherwise the call stays in the tree and the
  // conversion reports it as rest.
  if (children.size() == 2 && children[0]->Kind() == TNodeKind::Constant &&
      children[1]->Kind() == TNodeKind::Constant)
    return std::make_unique<TAffineConstant>(UnitConstantValue(children[0].get()), UnitConstantValue(children[1].get()));
  return self;
}

TNodeKind TNodeMathEnv::FindFunction(const String& name) const {
  // Base stands for an unknown function, and the parser then rejects the name.
  return name == u"MakeAffine" ? TNodeKind::AffineFunction : TNodeKind::Base;
}

// ----------------------------------------------------------------------------- parser

namespace {

// Parentheses nested deeper than this fail to parse (the parser recurses per level).
constexpr int kMaxUnitNesting = 100;

// The minus sign ends a token but has no node in MakeUnitOperator, so an expression containing one
// as an operator or sign does not parse. Inverse units are written with a division.
bool IsUnitDelimiter(char16_t c) {
  return c == u'(' || c == u')' || c == u'*' || c == u'+' || c == u',' || c == u'-' || c == u'/' || c == u'^';
}

// Covers tabs, line breaks and other control characters besides the space.
bool IsUnitBlank(char16_t c) { return c <= u' '; }

TNodePtr MakeUnitOperator(char16_t c) {
  switch (c) {
    case u'*': return std::make_unique<TProduct>();
    case u'/': return std::make_unique<TDivision>();
    case u'+': return std::make_unique<TSum>();
    case u'^': return std::make_unique<TPower>();
    default: return nullptr;
  }
}

// A number with "." as decimal separator and no sign: digits, an optional
// fraction and an optional exponent.
bool ReadUnitNumber(const String& token, double& value) {
  std::string s;
  size_t i = 0, digits = 0;
  auto take_digits = [&] {
    size_t n = 0;
    while (i < token.size() && token[i] >= u'0' && token[i] <= u'9') s += char(token[i++]), ++n;
    return n;
  };
  digits += take_digits();
  if (i < token.size() && token[i] == u'.') {
    s += '.';
    ++i;
    digits += take_digits();
  }
  // Digits on one side of the point are enough: "5." and ".5" are numbers, "." is not.
  if (digits == 0) return false;
  if (i < token.size() && (token[i] == u'E' || token[i] == u'e')) {
    s += 'e';
    ++i;
    if (take_digits() == 0) return false;
  }
  // The whole token must be used up, so "12abc" is no number.
  if (i != token.size()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  // Values outside the range of double, such as 1E400, are refused instead of becoming infinite.
  return r.ec == std::errc() && std::isfinite(value);
}

// Position of the parenthesis closing the one at open, or npos.
size_t UnitClosingParenthesis(const String& text, size_t open, size_t end) {
  int depth = 0;
  for (size_t i = open; i < end; ++i) {
    if (text[i] == u'(') ++depth;
    if (text[i] == u')' && --depth == 0) return i;
  }
  return String::npos;
}

// Operator-precedence parser that builds the tree from left to right. Parentheses and function
// arguments are parsed by a nested ParseRange over a part of the same text, so positions always
// refer to the full text.
class TUnitParser {
 public:
  TUnitParser(const String& text, TNodeMathEnv& env, TUnitConversionProtocol& protocol)
      : text_(text), env_(env), protocol_(protocol) {}

  // Parses text[begin, end): nil for an empty range (ok) or a failure (not ok).
  TNodePtr ParseRange(size_t begin, size_t end, bool& ok) {
    ok = true;
    size_t pos = SkipBlanks(begin, end);
    if (pos >= end) return nullptr;
    TNodePtr root;
    // The operator still waiting for its right operand; null until the first operator is read.
    TNodeBase* current = nullptr;
    for (;;) {
      pos = SkipBlanks(pos, end);
      const size_t operandPos = pos;
      TNodePtr operand = ReadOperand(pos, end);
      if (!operand) return Fail(operandPos, ok);
      pos = SkipBlanks(pos, end);
      if (pos >= end) {
        if (current)
          current->AddChild(std::move(operand));
        else
          root = std::move(operand);
        return root;
      }
      TNodePtr op = MakeUnitOperator(text_[pos]);
      if (!op) return Fail(pos, ok);
      ++pos;
      TNodeBase* p = op.get();
      if (!current) {
        p->AddChild(std::move(operand));
        root = std::move(op);
      } else if (p->GetPrecedence() > current->GetPrecedence()) {
        p->AddChild(std::move(operand));
        current->AddChild(std::move(op));
      } else {
        current->AddChild(std::move(operand));
        // Climbs to the topmost operator that binds at least as tightly as the new one, which then
        // takes that node as its left side. Equal precedence therefore groups to the left: a/b/c
        // becomes (a/b)/c. Parenthesized operands are finished subtrees and are never split.
        TNodeBase* node = current;
        while (node->parent && node->parent->GetPrecedence() >= p->GetPrecedence()) node = node->parent;
        if (TNodeBase* par = node->parent) {
          const int index = int(std::find_if(par->children.begin(), par->children.end(),
                                             [node](const TNodePtr& c) { return c.get() == node; }) -
                                par->children.begin());
          // The new operator goes back in at the index its left side came from, which keeps the
          // operand order of the parent.
          p->AddChild(par->ExtractChild(index));
          par->InsertChild(index, std::move(op));
        } else {
          p->AddChild(std::move(root));
          root = std::move(op);
        }
      }
      current = p;
    }
  }

 private:
  size_t SkipBlanks(size_t pos, size_t end) const {
    while (pos < end && IsUnitBlank(text_[pos])) ++pos;
    return pos;
  }

  // A failure inside parentheses is reported again by each enclosing level, and the last report
  // wins. For "2*(m*)" the inner range reports position 6, then the outer one overwrites it with
  // 3, where the unreadable operand starts. Positions count from 1.
  TNodePtr Fail(size_t pos, bool& ok) {
    ok = false;
    protocol_.Reason = u"Literal oder Literal und Operator erwartet, '" + text_.substr(std::min(pos, text_.size())) +
                       u"' erhalten.";
    protocol_.Term = text_;
    protocol_.PositionHint = int32_t(pos + 1);
    protocol_.Code = TUnitConversionResult::FailedParsing;
    return nullptr;
  }

  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
  };

  // One operand at pos; pos moves behind it. Nil when none can be read.
  TNodePtr ReadOperand(size_t& pos, size_t end) {
    if (pos >= end) return nullptr;
    if (text_[pos] == u'(') {
      const size_t close = UnitClosingParenthesis(text_, pos, end);
      if (close == String::npos || depth_ >= kMaxUnitNesting) return nullptr;
      DepthGuard guard(depth_);
      bool ok;
      TNodePtr inner = ParseRange(pos + 1, close, ok);
      // Empty parentheses end up here too: the range is empty and ok stays true, but there is no
      // operand.
      if (!inner) return nullptr;
      pos = close + 1;
      return inner;
    }
    size_t tokenEnd = pos;
    while (tokenEnd < end && !IsUnitDelimiter(text_[tokenEnd])) ++tokenEnd;
    // Blanks do not end a token, so a symbol name may contain them; only trailing ones are cut
    // off.
    String token = text_.substr(pos, tokenEnd - pos);
    while (!token.empty() && IsUnitBlank(token.back())) token.pop_back();
    if (token.empty()) return nullptr;
    // Known symbols are tried first, so a symbol whose name looks like a number or a function wins
    // over both.
    if (env_.symbols->ExistsSymbol(token)) {
      pos = tokenEnd;
      return std::make_unique<TUnit>(token);
    }
    double value;
    if (ReadUnitNumber(token, value)) {
      pos = tokenEnd;
      return std::make_unique<TConstant>(value);
    }
    const TNodeKind function = env_.functions->FindFunction(token);
    // Since the token runs up to the next delimiter, blanks between the name and the parenthesis
    // are accepted.
    if (function == TNodeKind::Base || tokenEnd >= end || text_[tokenEnd] != u'(') return nullptr;
    const size_t close = UnitClosingParenthesis(text_, tokenEnd, end);
    if (close == String::npos || depth_ >= kMaxUnitNesting) return nullptr;
    DepthGuard guard(depth_);
    // Each function found is built as this node type, so another function would need its own
    // choice here.
    TNodePtr call = std::make_unique<TAffineFunction>();
    size_t argBegin = tokenEnd + 1;
    for (;;) {
      size_t argEnd = argBegin;
      while (argEnd < close && text_[argEnd] != u',') ++argEnd;
      bool ok;
      TNodePtr arg = ParseRange(argBegin, argEnd, ok);
      // Rejects missing arguments as well, as in a call with nothing between the parentheses or
      // after a comma.
      if (!arg) return nullptr;
      call->AddChild(std::move(arg));
      if (argEnd >= close) break;
      argBegin = argEnd + 1;
    }
    pos = close + 1;
    return call;
  }

  // Held by reference: the text must outlive the parser, which Parse ensures by keeping the parser
  // local.
  const String& text_;
  TNodeMathEnv& env_;
  TUnitConversionProtocol& protocol_;
  int depth_ = 0;
};

}  // namespace

TNodePtr TNodeBase::Parse(const String& text, TNodeMathEnv& env, TUnitConversionProtocol& protocol) {
  // Each operator is a node and a level of the simplification: their number
  // and the length of the text are bounded before anything is built.
  const size_t operators = size_t(std::count_if(text.begin(), text.end(), [](char16_t c) {
    return c == u'*' || c == u'/' || c == u'+' || c == u'-' || c == u'^' || c == u',';
  }));
  // Definitions of units pass through here as well, so the limits hold for each text on its own.
  // The total over all expansions is bounded in TUnit::DoNormalize.
  if (text.size() > kMaxUnitExpressionLength || operators > kMaxUnitOperators) {
    protocol.Reason = operators > kMaxUnitOperators
                          ? u"Der Ausdruck hat mehr als " + IntToStr(int(kMaxUnitOperators)) + u" Operatoren."
                          : u"Der Ausdruck ist länger als " + IntToStr(int(kMaxUnitExpressionLength)) + u" Zeichen.";
    protocol.Term = text.substr(0, std::min<size_t>(text.size(), 80));
    protocol.PositionHint = 1;
    protocol.Code = TUnitConversionResult::FailedParsing;
    return nullptr;
  }
  TUnitParser parser(text, env, protocol);
  bool ok;
  return parser.ParseRange(0, text.size(), ok);
}

TNodePtr ParseUnitExpression(TNodeMathEnv& env, const String& text, TUnitConversionProtocol& protocol) {
  return TNodeBase::Parse(text, env, protocol);
}

// ----------------------------------------------------------------------------- conversions

bool FindNodeConversion(const SymbolSource& symbols, const TNodeBase& fromNode, const TNodeBase& toNode,
                        TUnitConversionProtocol& protocol, std::unique_ptr<TAffineConstant>& affine) {
  // A fresh environment per conversion: source and target share the cache and the node count, and
  // nothing carries over to the next call.
  TNodeMathEnv env(symbols);
  const String head = u"Es konnte keine Konvertierung von '" + fromNode.ToString() + u"' nach '" +
                      toNode.ToString() + u"' gefunden werden.";
  try {
    auto division = std::make_unique<TDivision>();
    // Normalizing consumes its input, so the caller's trees are cloned first.
    division->AddChild(TNodeBase::Normalize(fromNode.Clone(), env, protocol));
    division->AddChild(TNodeBase::Normalize(toNode.Clone(), env, protocol));
    TNodePtr rest = TNodeBase::Normalize(std::move(division), env, protocol);
    // A plain number c is the map (x + 0) * c. If a base unit remains, as with m*s to m, the rest
    // is neither case and the conversion fails. affine is assigned only on success.
    if (rest->Kind() == TNodeKind::Constant) {
      affine = std::make_unique<TAffineConstant>(0, UnitConstantValue(rest.get()));
    } else if (rest->Kind() == TNodeKind::AffineConstant) {
      auto* a = static_cast<TAffineConstant*>(rest.get());
      affine = std::make_unique<TAffineConstant>(a->offset, a->factor);
    } else {
      protocol.Reason = head + u" Rest: '" + rest->ToString() + u"'";
      protocol.Code = TUnitConversionResult::FailedConverting;
      return false;
    }
  } catch (const ECircularUnitDefinition& e) {
    // A definition that leads back to itself never reduces to base units.
    protocol.Reason = head + u" Die Einheit '" + e.name + u"' ist zirkulär definiert.";
    protocol.Code = TUnitConversionResult::FailedConverting;
    return false;
  } catch (const EUnitDefinitionTooLarge& e) {
    protocol.Reason = head + u" " + e.reason;
    protocol.Code = TUnitConversionResult::FailedConverting;
    return false;
  }
  // Set at the very end because a unit definition that could not be parsed may have left a failure
  // code in the protocol, although that unit merely stood for itself.
  protocol.Code = TUnitConversionResult::Success;
  return true;
}

bool FindUnitConversion(const SymbolSource& symbols, const String& fromText, const String& toText,
                        TUnitConversionProtocol& protocol, std::unique_ptr<TAffineConstant>& affine) {
  TNodeMathEnv env(symbols);
  TNodePtr from = TNodeBase::Parse(fromText, env, protocol);
  // Stops at the first text that gives no tree, so a reported parse error belongs to that text and
  // is not overwritten by the second one.
  if (!from) return false;
  TNodePtr to = TNodeBase::Parse(toText, env, protocol);
  if (!to) return false;
  return FindNodeConversion(symbols, *from, *to, protocol, affine);
}

}  // namespace stavix
