// The message catalog: every message of the suite by number. The texts are
// data kept in tables/catalog.tsv; the build generates both initializers
// below from it. An entry finds its text by offset into one constant block,
// not by pointer: the catalog then needs no relocation, so it stays in
// read-only pages shared with every other process and is not touched at all
// until a message is read. Everything else reaches it through
// qnt_catalog_text.
#include "internal.h"

namespace {

struct CatalogEntry {
  int32_t number;   // equal to the entry's position
  int32_t kind;     // 1, 2 or 4; carried for the sibling libraries, unused here
  uint32_t offset;  // of the text's first byte in qnt_msgtext
};

// Every text followed by its NUL, in number order.
constexpr char qnt_msgtext[] =
#include "catalog_texts.inc"
    ;

constexpr CatalogEntry qnt_msgtab[kCatalogSize] = {
#include "catalog_entries.inc"
};

// The entries and the block agree: the first text starts the block, every
// later one starts just past a NUL and after the one before it, and the
// last one's NUL ends the block.
constexpr bool offsets_agree() {
  if (qnt_msgtab[0].offset != 0 || qnt_msgtext[sizeof qnt_msgtext - 2] != '\0') return false;
  for (int n = 1; n < kCatalogSize; ++n) {
    const uint32_t at = qnt_msgtab[n].offset;
    if (at <= qnt_msgtab[n - 1].offset || at >= sizeof qnt_msgtext - 1 ||
        qnt_msgtext[at - 1] != '\0')
      return false;
  }
  return true;
}
static_assert(offsets_agree(), "catalog offsets disagree with the text block");

}  // namespace

// Numbers outside the catalog get an empty text rather than a wild read.
const char *qnt_catalog_text(int number) {
  if (number < 0 || number >= kCatalogSize) return "";
  return qnt_msgtext + qnt_msgtab[number].offset;
}
