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

// The entries and the block agree: the texts tile the block in entry order.
// The first text starts the block, each later one starts just past the NUL
// that ends the one before, and the last one's NUL is the block's last byte,
// the literal's own terminator aside. So no offset is out of place, no text
// holds a NUL of its own, and no text lies outside every entry.
constexpr bool offsets_agree() {
  uint32_t next = 0;  // where the next text must start
  for (int n = 0; n < kCatalogSize; ++n) {
    if (qnt_msgtab[n].offset != next || next >= sizeof qnt_msgtext - 1) return false;
    while (qnt_msgtext[next] != '\0') ++next;  // the terminator stops it at worst
    ++next;
  }
  return next == sizeof qnt_msgtext - 1;
}
static_assert(offsets_agree(), "catalog offsets disagree with the text block");

}  // namespace

// Numbers outside the catalog get an empty text rather than a wild read.
const char *qnt_catalog_text(int number) {
  if (number < 0 || number >= kCatalogSize) return "";
  return qnt_msgtext + qnt_msgtab[number].offset;
}
