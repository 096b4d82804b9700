/*
 * Keeps named field selections in a collection and guards the rule that one program at most is the
 * standard. A program reaches its siblings through its parent collection, both to move the
 * standard mark and to find duplicate names. Validation is split: each program checks its own name
 * and fields, while the collection looks only at the standard program.
 */
#include "model/TS_MesPrograms.h"

#include <algorithm>

#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "core/TS_Compare.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MesProgram, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MesPrograms, TS_Stavix)

// ---------------------------------------------------------------- program

void TSClass_MesProgram::InitProperties() {
  // The idents 1 to 4 must agree in number and type with the accessors in the header, which read
  // the properties by ident.
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_StringList>(2);
  InitProperty<TS_PropertyWord32>(3);
  InitProperty<TS_PropertyByte>(4);
}

String TSClass_MesProgram::GetUserClassName() const {
  String n = Name();
  return n.empty() ? GetMessage(6124) : n;
}

bool TSClass_MesProgram::GetDisplayCompareFrame() const {
  const TS_StavixCompare* c = Compare_CompareInfo();
  return c && c->FCompareState == TClassCompareState::ccmpst_SameClassChildsDifferent;
}

void TSClass_MesProgram::GetFields(std::vector<String>& list) const {
  // Clearing first means that a program without a field list yields an empty result, not the
  // caller's old entries.
  list.clear();
  if (TSClass_StringList* f = FieldList()) f->GetItems(list, false);
}

// Setting the mark clears it on all siblings, whereas SetStandard changes this program alone.
// Clearing it may leave the collection without a standard. Without a parent collection the call
// does nothing.
void TSClass_MesProgram::SetStandardProgram(bool flag) {
  auto* programs = dynamic_cast<TSClass_MesPrograms*>(ParentStavix);
  if (!programs) return;
  if (!flag) {
    SetStandard(false);
    return;
  }
  const int own = programs->IndexOf(this);
  for (int i = 0; i < programs->Count(); ++i) programs->Program(i)->SetStandard(i == own);
}

// The first failed check decides the message; on success the record is left untouched, so the
// caller must initialise it.
bool TSClass_MesProgram::ClassIsValid(TTS_ValidInfo& info) const {
  auto fail = [&](uint16_t id) {
    info.IsValid = false;
    info.InvalidClass = const_cast<TSClass_MesProgram*>(this);
    info.ErrorMessage = GetMessage(id);
    return false;
  };
  if (Name().empty()) return fail(1643);
  if (auto* programs = dynamic_cast<const TSClass_MesPrograms*>(ParentStavix))
    for (int i = 0; i < programs->Count(); ++i)
      if (programs->Program(i) != this && programs->Program(i)->Name() == Name()) return fail(5670);
  // Only the standard program needs at least one field; others may be empty.
  if (Standard() && (!FieldList() || FieldList()->LineCount() == 0)) return fail(7632);
  return true;
}

// ---------------------------------------------------------------- collection

void TSClass_MesPrograms::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_MesProgram>();
}

String TSClass_MesPrograms::GetUserClassName() const { return GetMessage(6569); }

void TSClass_MesPrograms::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_MesProgram::StaticClassInfo();
  options.PropsMsg = 0;
  options.MinItemCount = 0;
  const TSClass_StavixConfig* config = StavixConfig();
  const TSClass_StavixConfigSystem* system = config ? config->GetConfigSystem() : nullptr;
  // Without a configuration or its system part, the buttons are hidden just as when system editing
  // is off.
  options.CollectionFrameOption.insert(system && system->SystemEdit ? TCollectionFrameOption::tcfb_hideworkbutton
                                                                    : TCollectionFrameOption::tcfb_hidebuttons);
}

// Counts names that begin with the given text, not only equal ones: "Lab" counts both "Lab" and
// "Lab 2", and an empty text counts every program.
int TSClass_MesPrograms::CountMesProgram(StringView name) const {
  int n = 0;
  for (int i = 0; i < Count(); ++i) {
    String own = Program(i)->Name();
    if (own.size() >= name.size() && StringView(own).substr(0, name.size()) == name) ++n;
  }
  return n;
}

void TSClass_MesPrograms::GetNames(std::vector<std::pair<String, TSClass_MesProgram*>>& list) const {
  std::vector<std::pair<String, TSClass_MesProgram*>> own;
  for (int i = 0; i < Count(); ++i) own.emplace_back(Program(i)->Name(), Program(i));
  // Sorting a separate list leaves entries already in the caller's list in place, and the stable
  // sort keeps equal names in collection order.
  std::stable_sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  list.insert(list.end(), own.begin(), own.end());
}

bool TSClass_MesPrograms::ClassIsValid(TTS_ValidInfo& info) const {
  for (int i = 0; i < Count(); ++i) {
    TSClass_MesProgram* p = Program(i);
    // The first program marked with 1 settles the result, and a collection without one is valid.
    // Names are not checked here.
    if (p->GetPVByte(4) != 1) continue;
    if (p->FieldList() && p->FieldList()->LineCount() > 0) return true;
    info.IsValid = false;
    info.InvalidClass = p;
    info.ErrorMessage = GetMessage(7632);
    return false;
  }
  return true;
}

}  // namespace stavix
