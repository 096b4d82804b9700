// The demo's SEP3 layer-description dictionaries and the code list of the
// SEP to SEP3 layer-text conversion.
#pragma once

#include "core/StavixTypes.h"

namespace stavix {

class TSClass_DictionaryRegistration;

// Writes S3PETRO, S3GENES, S3STRAT, S3SART, S3FARBE and S3KALK into the
// system library and registers them.
void AddDemoSep3Dictionaries(TSClass_DictionaryRegistration& registration, const String& syslib);
// Writes CONFIG/SVZ-SEP1-SEP3.trl: code tables of the layer-text conversion
// (its S3PETRO CODE table converts "Ton" to "T" and "Schl" to "U").
void WriteDemoSep3CodeList(const String& configFolder);

}  // namespace stavix
