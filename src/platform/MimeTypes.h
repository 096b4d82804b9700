// The description of a file type from the shared MIME database
// (freedesktop.org shared-mime-info): the glob list maps a file extension
// to a media type, the type's own file gives its description.
#pragma once

#include <string>
#include <string_view>

namespace stavix::platform {

// The system's database folder.
inline constexpr const char* kSharedMimeRoot = "/usr/share/mime";

struct FileTypeInfo {
  bool Registered = false;   // the extension names a media type
  std::string MediaType;     // e.g. "application/pdf"
  std::string Description;   // the type's comment (UTF-8); empty when it has none
};

// What the database under mimeRoot says about the extension (without the
// point, letter case ignored unless the glob is case-sensitive). The glob
// list of a root is read once (at most 8 MiB) and kept; a type's file is
// read on every call (at most 1 MiB). A missing or unreadable database
// registers nothing.
FileTypeInfo LookUpFileType(std::string_view extension, const std::string& mimeRoot = kSharedMimeRoot);

// The media type a glob list in the globs2 form gives the extension; empty
// when none. Linear in the text.
std::string MimeGlobMediaType(std::string_view globs2, std::string_view extension);

// The comment of a type file's text: the first <comment> element without a
// language attribute, its entities replaced; empty when there is none.
// Linear in the text.
std::string MimeTypeComment(std::string_view xml);

}  // namespace stavix::platform
