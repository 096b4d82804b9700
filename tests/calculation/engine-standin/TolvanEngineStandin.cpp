// A stand-in for the calculation engine, for the tests only. It takes one
// argument, the input document; reads AnalysisInputData or
// PostProcessingInputData and its output-filename; writes the output
// document and numbered result documents beside it.
//
// Environment:
//   results=N   number of results (default 1)
//   gap         writes results 1, 2 and 4
//   errors=E    E Error entries in the output document
//   warnings=W  W Warning entries
//   no-type     results without the analysis type's valueGUID
//   sleep=S     waits S seconds before writing anything
//   exit=K      ends with exit code K at once, writing nothing
//   no-output   removes the (empty) output document and writes nothing
//   record=DIR  writes DIR/argv (one argument a line), DIR/pid, DIR/cwd,
//               DIR/stdin (what standard input is) and DIR/fds (descriptors
//               open above 2), appends a line to DIR/runs and copies the
//               input document to DIR/input.xml
#include <dirent.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char* Env(const char* name) { return std::getenv(name); }
// An unset or empty variable gives the fallback. Other text goes through atoi, so "results=abc"
// counts as 0 and not as the fallback.
int EnvInt(const char* name, int fallback) {
  const char* v = Env(name);
  return v && *v ? std::atoi(v) : fallback;
}

// A null node and an absent attribute both give an empty string, so callers can pass on the result
// of a failed Find without checking it. xmlGetProp returns an allocated copy, which is freed once
// its text is in s.
std::string Attr(xmlNode* n, const char* name) {
  if (!n) return std::string();
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  std::string s = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return s;
}

// Searches depth first through n, its following siblings and all their descendants, and returns
// the first match in document order. To search below an element, pass its children, as the
// siblings of n are searched too. Names match without regard to case.
xmlNode* Find(xmlNode* n, const char* name) {
  for (; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0) return n;
    if (xmlNode* c = Find(n->children, name)) return c;
  }
  return nullptr;
}

// Works on single characters, so an ampersand it has just written is not escaped again: "a<b&c"
// becomes "a&lt;b&amp;c". Apostrophes stay, which is enough for attributes in double quotes.
std::string Esc(const std::string& s) {
  std::string r;
  for (char c : s) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      default: r += c;
    }
  }
  return r;
}

// The parameter children of the element that carry a guid, as XML text
// (the engine hands its input parameters back as result values).
std::string EchoParameters(xmlDoc* doc, xmlNode* element) {
  std::string out;
  for (xmlNode* c = element ? element->children : nullptr; c; c = c->next) {
    // Text nodes between the elements are skipped, and so are children without a guid or with an
    // empty one.
    if (c->type != XML_ELEMENT_NODE || Attr(c, "guid").empty()) continue;
    xmlBuffer* buffer = xmlBufferCreate();
    xmlNodeDump(buffer, doc, c, 0, 0);
    out += "    " + std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer))) + "\n";
    xmlBufferFree(buffer);
  }
  return out;
}

// The directory must already exist, because an ofstream creates files but no directories. Each
// file is closed before the next step, which also keeps it out of the descriptor count below.
void Record(const char* dir, int argc, char** argv) {
  const std::string d = dir;
  {
    std::ofstream out(d + "/argv");
    for (int i = 0; i < argc; ++i) out << argv[i] << "\n";
  }
  std::ofstream(d + "/pid") << getpid() << "\n";
  char cwd[4096];
  std::ofstream(d + "/cwd") << (getcwd(cwd, sizeof cwd) ? cwd : "?") << "\n";
  char target[4096];
  // readlink does not terminate its result, so the string is built from the returned length. A
  // result of 0 or -1 is written as "closed".
  const ssize_t n = readlink("/proc/self/fd/0", target, sizeof target - 1);
  std::ofstream(d + "/stdin") << (n > 0 ? std::string(target, size_t(n)) : std::string("closed")) << "\n";
  int open = 0;
  if (DIR* fds = opendir("/proc/self/fd")) {
    // Listing the directory needs a descriptor of its own, which appears in the listing and must
    // not be counted. With 0, 1, 2, 5 and the listing's own 6 open, the count is 1.
    const int own = dirfd(fds);
    while (dirent* e = readdir(fds)) {
      if (e->d_name[0] == '.') continue;
      const int fd = std::atoi(e->d_name);
      if (fd > 2 && fd != own) ++open;
    }
    closedir(fds);
  }
  std::ofstream(d + "/fds") << open << "\n";
  // one line per run, and a copy of the input document
  std::ofstream(d + "/runs", std::ios::app) << "run\n";
  if (argc == 2) {
    std::ifstream in(argv[1], std::ios::binary);
    std::ofstream(d + "/input.xml", std::ios::binary) << in.rdbuf();
  }
}

// A count of 0 or less writes no group element at all. The last digit of the GUID is i % 10, so
// entries 2 and 12 share one GUID while their IDs differ.
void Messages(std::ofstream& out, const char* group, const char* item, int count) {
  if (count <= 0) return;
  out << "  <" << group << ">\n";
  for (int i = 1; i <= count; ++i)
    out << "    <" << item << "><type>" << item << "</type><category>standin</category><message>" << item << " "
        << i << "</message><ID>" << i << "</ID><analysisGUID>{00000000-0000-0000-0000-00000000000" << i % 10
        << "}</analysisGUID></" << item << ">\n";
  out << "  </" << group << ">\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before every check, so that runs with a wrong argument count or a forced exit code are
  // recorded too.
  if (const char* dir = Env("record")) Record(dir, argc, argv);
  if (argc != 2) return 64;
  // Only the presence of the variable counts: an empty "exit=" also ends the run, with code 0.
  if (const char* k = Env("exit")) return std::atoi(k);
  // The wait comes before the input document is read, so a change to that file during the wait
  // still takes effect.
  if (const int s = EnvInt("sleep", 0); s > 0) sleep(unsigned(s));

  xmlDoc* doc = xmlReadFile(argv[1], nullptr, XML_PARSE_NONET);
  if (!doc) return 65;
  xmlNode* root = xmlDocGetRootElement(doc);
  // The root name is compared with its case, unlike the names looked up by Find. A wrong root ends
  // with 66, an unreadable document with 65 and an absent output-filename with 67.
  const bool post = root && xmlStrcmp(root->name, reinterpret_cast<const xmlChar*>("PostProcessingInputData")) == 0;
  if (!root || (!post && xmlStrcmp(root->name, reinterpret_cast<const xmlChar*>("AnalysisInputData")) != 0)) return 66;
  const std::string output = Attr(root, "output-filename");
  if (output.empty()) return 67;
  if (Env("no-output")) {
    std::remove(output.c_str());
    return 0;
  }

  xmlNode* generator = Find(root->children, post ? "PostProcessingGenerator" : "AnalysisGenerator");
  // The first parameter in document order below the generator is taken as the analysis type,
  // whatever its name is.
  xmlNode* type = generator ? Find(generator->children, "parameter") : nullptr;
  std::string typeGUID = Attr(type, "valueGUID");
  std::string typeName = Attr(type, "value");
  // For a list such as "A,B,C" the text before the first comma is kept. Without a comma find
  // returns npos, and substr then keeps the whole text.
  if (typeGUID.empty()) {
    // a series: the first member
    typeGUID = Attr(type, "valuesGUID");
    typeGUID = typeGUID.substr(0, typeGUID.find(','));
    typeName = Attr(type, "values");
    typeName = typeName.substr(0, typeName.find(','));
  }
  xmlNode* groundMass = Find(root->children, "GroundmassModelGenerator");
  xmlNode* action = Find(root->children, "ActionGenerator");
  // the long text of the first ground unit's behaviour, or that of "k"
  std::string behaviour = "cohesive";
  if (xmlNode* unit = groundMass ? Find(groundMass->children, "GroundUnitGenerator") : nullptr)
    for (xmlNode* p = unit->children; p; p = p->next)
      if (p->type == XML_ELEMENT_NODE && Attr(p, "name") == "groundBehaviour" && !Attr(p, "value").empty())
        behaviour = Attr(p, "value");

  {
    // The inner block closes the stream, so the output document is complete on disk before the
    // first result document is begun.
    std::ofstream out(output, std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EngineOutput>\n";
    out << "  <Messages><Message>Stand-in run of " << Esc(Attr(generator, "name")) << "</Message></Messages>\n";
    Messages(out, "Errors", "Error", EnvInt("errors", 0));
    Messages(out, "Warnings", "Warning", EnvInt("warnings", 0));
    out << "</EngineOutput>\n";
  }

  std::vector<int> numbers;
  // "gap" takes precedence over "results", which is then not read.
  if (Env("gap")) {
    numbers = {1, 2, 4};
  } else {
    for (int i = 1; i <= EnvInt("results", 1); ++i) numbers.push_back(i);
  }
  std::string base = output;
  // "run.xml" leads to "run_1.xml", "run_2.xml" and so on. Any other ending, or a name that is
  // just ".xml", is kept whole and gets the number appended.
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".xml") == 0) base.resize(base.size() - 4);
  const bool noType = Env("no-type") != nullptr;
  for (int n : numbers) {
    std::ofstream out(base + "_" + std::to_string(n) + ".xml", std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<AnalysisResultData kernel-name=\"Stand-in\" kernel-version=\"1.0\" run-date=\"2024-05-06\" "
           "run-time=\"07:08:09\">\n"
        << "  <Messages><Message>Result " << n << "</Message></Messages>\n";
    const char* element = post ? "PostProcessingAnalysis" : "Analysis";
    out << "  <" << element << " name=\"" << Esc(typeName) << " " << n << "\" variation=\"V" << n
        << "\" full-name=\"Full " << n << "\" tree-name=\"Tree " << n << "\">\n"
        << "    <parameter name=\"" << (post ? "postProcessingType" : "analysisType") << "\" type=\"enum\" value=\""
        << Esc(typeName) << "\"";
    if (!noType) out << " valueGUID=\"" << Esc(typeGUID) << "\"";
    out << "/>\n" << EchoParameters(doc, generator) << "  </" << element << ">\n";
    // The ground model and the action are written only when the input has their generators. Their
    // variation and tree names carry n, so the results can be told apart.
    if (groundMass)
      out << "  <GroundmassModel name=\"" << Esc(Attr(groundMass, "name")) << "\" guid=\""
          << Esc(Attr(groundMass, "guid")) << "\" variation=\"G" << n << "\" tree-name=\"GM " << n
          << "\" full-name=\"Ground model " << n << "\">\n" << EchoParameters(doc, groundMass)
          << "    <GroundUnit><parameter name=\"groundType\" type=\"enum\" value=\"C\"/>"
             "<parameter name=\"groundBehaviour\" type=\"enum\" value=\"" << Esc(behaviour) << "\"/>"
             "<parameter name=\"zBot\" value=\"4,5\" unit=\"m\"/></GroundUnit>\n  </GroundmassModel>\n";
    if (action)
      out << "  <Action name=\"" << Esc(Attr(action, "name")) << "\" guid=\"" << Esc(Attr(action, "guid"))
          << "\" variation=\"A" << n << "\" tree-name=\"FD " << n << "\" full-name=\"Foundation " << n << "\"/>\n";
    // The first settlement value and the last LOAD value are n, and the rest of the data is the
    // same in each result.
    out << "  <DataSet>\n"
        << "    <parameterSeries name=\"depth1\" type=\"float\" unit=\"m\" seperator=\";\">0;0.5;1;1.5</parameterSeries>\n"
        << "    <parameterSeries name=\"settlement\" type=\"float\" unit=\"cm\" seperator=\";\" "
           "independent-parameter-series=\"depth1\">"
        << n << ";1.1;1.2;1.3</parameterSeries>\n"
        << "    <parameterSeries name=\"stress\" type=\"float\" unit=\"kPa\" seperator=\";\" "
           "independent-parameter-series=\"depth1\">10;20;30;40</parameterSeries>\n"
        << "  </DataSet>\n"
        << "  <DataPointContainers><DataPointContainer name=\"LOADCURVE\" full-name=\"Load curve\">"
           "<DataPointHeaders><DataPointHeader type=\"float\" name=\"LOAD\" full-name=\"Load\" unit=\"kN\"/>"
           "<DataPointHeader name=\"LABEL\"/></DataPointHeaders><DataPoints>"
           "<DataPoint><v name=\"LOAD\">1.5</v><v name=\"LABEL\">a</v></DataPoint>"
           "<DataPoint><v name=\"LOAD\">"
        << n << "</v><v name=\"LABEL\">b</v></DataPoint></DataPoints></DataPointContainer></DataPointContainers>\n"
        << "</AnalysisResultData>\n";
  }
  // The generator, groundMass and action nodes belong to the document and are read in the loop, so
  // it is released only after the last result.
  xmlFreeDoc(doc);
  return 0;
}
