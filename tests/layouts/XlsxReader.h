// Reads an .xlsx file back with the zip and XML libraries: the cells of one
// sheet by reference ("A1") with their number formats and alignment, and the
// sheet names.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace stavix::xlsxtest {

// Turns an .xlsx archive into plain strings and numbers that a test can compare. ReadSheet loads
// the shared strings and the styles before the sheet, because cells refer to both by position, and
// then fills one SheetCell for each cell element. The helpers copy what the libraries return into
// standard strings and lists. An archive that cannot be opened, or a part that is absent, leaves
// the matching results empty and raises no error.
struct SheetCell {
  std::string Text;     // shared or inline string
  std::optional<double> Number;
  std::string Format;   // number-format code, empty for general
  std::string Align;    // horizontal alignment, empty when none
};

// An absent entry gives the same empty string as an empty one; ParseXml then returns null and
// ReadSheet skips that part.
inline std::string ZipEntry(zip_t* z, const char* name) {
  zip_stat_t st;
  if (zip_stat(z, name, 0, &st) != 0) return std::string();
  zip_file_t* f = zip_fopen(z, name, 0);
  if (!f) return std::string();
  std::string data(size_t(st.size), '\0');
  zip_fread(f, data.data(), st.size);
  zip_fclose(f);
  return data;
}

// Takes direct children only, in document order. Names are compared without a namespace prefix,
// and a null parent gives an empty list.
inline std::vector<xmlNodePtr> ChildrenNamed(xmlNodePtr parent, const char* name) {
  std::vector<xmlNodePtr> r;
  for (xmlNodePtr n = parent ? parent->children : nullptr; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(n->name)) == name) r.push_back(n);
  return r;
}

// xmlGetProp hands out a copy that has to be freed here. A missing attribute reads the same as an
// empty one.
inline std::string Attr(xmlNodePtr n, const char* name) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  std::string r = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return r;
}

// Joins the text of all descendants, so a shared string split into the runs "ab" and "c" comes
// back as "abc".
inline std::string Content(xmlNodePtr n) {
  xmlChar* v = xmlNodeGetContent(n);
  std::string r = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return r;
}

// The caller owns the document and frees it with xmlFreeDoc; text that is not well-formed gives
// null.
inline xmlDocPtr ParseXml(const std::string& text) {
  return xmlReadMemory(text.data(), int(text.size()), "x.xml", nullptr, XML_PARSE_NONET);
}

// The cells of a sheet of an .xlsx file by reference ("A1") and the sheet names.
struct ReadBook {
  std::vector<std::string> SheetNames;
  std::map<std::string, SheetCell> Cells;
};

inline ReadBook ReadSheet(const std::string& file, int sheetNumber) {
  ReadBook book;
  int err = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &err);
  if (!z) return book;
  std::vector<std::string> shared;
  if (xmlDocPtr d = ParseXml(ZipEntry(z, "xl/sharedStrings.xml"))) {
    for (xmlNodePtr si : ChildrenNamed(xmlDocGetRootElement(d), "si")) shared.push_back(Content(si));
    xmlFreeDoc(d);
  }
  // Built-in formats need no numFmt element in the styles, so these two are seeded. An id found
  // nowhere yields an empty code, just like general.
  std::map<std::string, std::string> numFmts{{"0", ""}, {"14", "m/d/yyyy"}};
  std::vector<std::pair<std::string, std::string>> xfs;  // format, alignment
  if (xmlDocPtr d = ParseXml(ZipEntry(z, "xl/styles.xml"))) {
    xmlNodePtr root = xmlDocGetRootElement(d);
    for (xmlNodePtr fmts : ChildrenNamed(root, "numFmts"))
      for (xmlNodePtr f : ChildrenNamed(fmts, "numFmt")) numFmts[Attr(f, "numFmtId")] = Attr(f, "formatCode");
    for (xmlNodePtr cellXfs : ChildrenNamed(root, "cellXfs"))
      for (xmlNodePtr xf : ChildrenNamed(cellXfs, "xf")) {
        std::string align;
        for (xmlNodePtr a : ChildrenNamed(xf, "alignment")) align = Attr(a, "horizontal");
        xfs.emplace_back(numFmts[Attr(xf, "numFmtId")], align);
      }
    xmlFreeDoc(d);
  }
  if (xmlDocPtr d = ParseXml(ZipEntry(z, "xl/workbook.xml"))) {
    for (xmlNodePtr sheets : ChildrenNamed(xmlDocGetRootElement(d), "sheets"))
      for (xmlNodePtr s : ChildrenNamed(sheets, "sheet")) book.SheetNames.push_back(Attr(s, "name"));
    xmlFreeDoc(d);
  }
  // The number selects the file sheet1.xml, sheet2.xml and so on, which is not a position in
  // SheetNames.
  const std::string sheetName = "xl/worksheets/sheet" + std::to_string(sheetNumber) + ".xml";
  if (xmlDocPtr d = ParseXml(ZipEntry(z, sheetName.c_str()))) {
    for (xmlNodePtr data : ChildrenNamed(xmlDocGetRootElement(d), "sheetData"))
      for (xmlNodePtr row : ChildrenNamed(data, "row"))
        for (xmlNodePtr c : ChildrenNamed(row, "c")) {
          SheetCell cell;
          const std::string type = Attr(c, "t");
          std::string value;
          for (xmlNodePtr v : ChildrenNamed(c, "v")) value = Content(v);
          // For type s the value is a position in the shared strings, and at() throws when it is
          // out of range.
          if (type == "s")
            cell.Text = shared.at(std::stoul(value));
          else if (type == "inlineStr")
            cell.Text = Content(c);
          else if (!value.empty())
            cell.Number = std::stod(value);
          const std::string s = Attr(c, "s");
          if (!s.empty() && std::stoul(s) < xfs.size()) {
            cell.Format = xfs[std::stoul(s)].first;
            cell.Align = xfs[std::stoul(s)].second;
          }
          // A cell with a style but no value is stored too, with empty Text and no Number.
          book.Cells[Attr(c, "r")] = cell;
        }
    xmlFreeDoc(d);
  }
  zip_close(z);
  return book;
}

}  // namespace stavix::xlsxtest
