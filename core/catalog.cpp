// The message catalog: every message of the suite by number. The texts are
// data kept in tables/catalog.tsv; the build generates catalog.inc from it.
// The array stays local to this file; everything else reaches it through
// qnt_catalog_text.
#include "internal.h"

namespace {

struct CatalogEntry {
  int32_t number;  // equal to the entry's position
  int32_t kind;    // 1, 2 or 4; carried for the sibling libraries, unused here
  const char *text;
};

}  // namespace

static const CatalogEntry qnt_msgtab[kCatalogSize] = {
#include "catalog.inc"
};

// Numbers outside the catalog get an empty text rather than a wild read.
const char *qnt_catalog_text(int number) {
  if (number < 0 || number >= kCatalogSize) return "";
  return qnt_msgtab[number].text;
}
