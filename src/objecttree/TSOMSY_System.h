// The root of the object-manager tree and its system branch: the
// definitions of the system library (object types, data types,
// dictionaries, fill patterns, symbols, system and layer queries,
// publications and the configurations), each listed on expansion with the
// methods that view or edit it. The service builds no tree: these nodes
// exist for a host that builds one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "objecttree/TSOM_Elementar.h"

namespace stavix {

class TSOMDB_Databases;
class TSOMSY_Publication;

// The descriptor in the last bracket pair of a list entry ("Name [DESC]"),
// nested pairs counted; empty without "]".
String SOMBracketDescriptor(const String& entry);

class TSOM_Stavix : public TSOM_Elementar {
  STAVIX_CLASS(TSOM_Stavix, TSOM_Elementar)
 public:
  TSOMNodeKind NodeKind() const override { return TSOMNodeKind::Root; }
  String GetUserClassName() const override { return u"Stavix"; }
  int32_t GetClassImageIndex() const override;
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  void TreeViewUI_AddChildsOnExpand() override;
  TSOMDB_Databases* Databases() const;
};

// Edit mode: the system section of the main configuration allows editing.
bool SOMSystemEditMode();

#define STAVIX_SOMSY_CLASS(Name)              \
  class Name : public TSOM_Elementar {        \
    STAVIX_CLASS(Name, TSOM_Elementar)        \
                                              \
   public:                                    \
    String GetUserClassName() const override; \
    int32_t GetClassImageIndex() const override;

STAVIX_SOMSY_CLASS(TSOMSY_System)
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  void TreeViewUI_AddChildsOnExpand() override;
  void GetMethodList() override;
  TSOM_Elementar* GetSystemClass(const TS_ClassInfo& cls);
};

STAVIX_SOMSY_CLASS(TSOMSY_ObjectTypes)
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  void TreeViewUI_AddChildsOnExpand() override;
  void GetMethodList() override;
};
STAVIX_SOMSY_CLASS(TSOMSY_ObjectType)
  String ObjectTypeDesc;
  void InitRuntimeFields() override;
  void GetMethodList() override;
};
STAVIX_SOMSY_CLASS(TSOMSY_DataTypes)
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  void TreeViewUI_AddChildsOnExpand() override;
  void GetMethodList() override;
};
STAVIX_SOMSY_CLASS(TSOMSY_DataType)
  String DataTypeDesc;
  void InitRuntimeFields() override;
  void GetMethodList() override;
};
STAVIX_SOMSY_CLASS(TSOMSY_Dictionaries)
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  void TreeViewUI_AddChildsOnExpand() override;
  void GetMethodList() override;
};
STAVIX_SOMSY_CLASS(TSOMSY_Dictionary)
  // A run-time copy of the dictionary's registration entry (owned).
  StavixPtr<TS_Stavix> RegistrationItem;
  // The dictionary editor is the default until the method list knows the entry.
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void GetMethodList() override;
};
STAVIX_SOMSY_CLASS(TSOMSY_Signs)
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  void TreeViewUI_AddChildsOnExpand() override;
  void GetMethodList() override;
};
STAVIX_SOMSY_CLASS(TSOMSY_Sign)
  String SgnDesc, PhysFileName;
  void InitRuntimeFields() override;
  void GetMethodList() override;
};
STAVIX_SOMSY_CLASS(TSOMSY_Symbols)
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  void TreeViewUI_AddChildsOnExpand() override;
  void GetMethodList() override;
};
STAVIX_SOMSY_CLASS(TSOMSY_Symbol)
  String SymDesc, PhysFileName;
  void InitRuntimeFields() override;
  void GetMethodList() override;
};
STAVIX_SOMSY_CLASS(TSOMSY_SystemQueries)
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  void TreeViewUI_AddChildsOnExpand() override;
  void GetMethodList() override;
  String GetFolderName() const override;
  TSOM_Elementar* FindQueryByFileName(const String& fileName) const;
};
STAVIX_SOMSY_CLASS(TSOMSY_Folder)
  String FolderName;
  String GetFolderName() const override;
  TSOMNodeKind NodeKind() const override { return TSOMNodeKind::Folder; }
  String NodeFolderName() const override { return GetFolderName(); }
};
STAVIX_SOMSY_CLASS(TSOMSY_SystemQuery)
  String FileName;
  void InitRuntimeFields() override;
  void GetMethodList() override;
};
STAVIX_SOMSY_CLASS(TSOMSY_LayerQueries)
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  void TreeViewUI_AddChildsOnExpand() override;
  void GetMethodList() override;
  void BeforeRefresh() override;
  TSOM_Elementar* GetSVQueryByFileName(const String& fileName) const;
};
STAVIX_SOMSY_CLASS(TSOMSY_LayerQuery)
  String PhysFileName;
  void InitRuntimeFields() override;
  void GetMethodList() override;
  bool AllowEdit() const;
};
STAVIX_SOMSY_CLASS(TSOMSY_XMLConfiguration)
  void InitRuntimeFields() override;
  void GetMethodList() override;
};
STAVIX_SOMSY_CLASS(TSOMSY_GrainConfiguration)
  void InitRuntimeFields() override;
  void GetMethodList() override;
};
STAVIX_SOMSY_CLASS(TSOMSY_GoogleConfiguration)
  void InitRuntimeFields() override;
  void GetMethodList() override;
};
STAVIX_SOMSY_CLASS(TSOMSY_PaperSizes)
  void InitRuntimeFields() override;
  void GetMethodList() override;
};
STAVIX_SOMSY_CLASS(TSOMSY_Publications)
  bool TreeViewUI_NodeHasChildren() const override { return true; }
  void TreeViewUI_AddChildsOnExpand() override;
  void GetMethodList() override;
  // Reads the process-wide publication list again before the nodes are made anew.
  void BeforeRefresh() override;
  // Adds and shows a node bound to the publication; answers it.
  TSOMSY_Publication* AddPublication(TSOM_PublicationEntry publication);
};
STAVIX_SOMSY_CLASS(TSOMSY_Publication)
  // The publication of the process-wide list the node shows (kept alive with
  // its list while the node exists) and the file it was read from.
  std::shared_ptr<const TS_Stavix> PPublication;
  String PublicationFile;
  void InitRuntimeFields() override;
  void GetMethodList() override;
};

#undef STAVIX_SOMSY_CLASS

// Registers the root and the system classes (once).
void AddSystemNodeClasses();

}  // namespace stavix
