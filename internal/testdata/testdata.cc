/*
 * Supplies attribute fixtures through one helper, so every map holds a single string entry and the
 * functions differ only in key and value.
 */
#include "internal/testdata/testdata.h"

#include <map>
#include <string>

#include "model/pdata/attribute_value.h"

namespace ambrel::testdata {
namespace {

pdata::AttributeMap OneString(std::string key, std::string_view value) {
  // The key is moved into the pair, but the braced list's elements are const, so the table
  // receives a copy of that pair.
  const std::map<std::string, pdata::AttributeValue> table{
      {std::move(key), pdata::NewAttributeValueString(value)}};
  return pdata::NewAttributeMapFromMap(table);
}

}  // namespace

pdata::AttributeMap resourceAttributes1() {
  return OneString("resource-attr", "resource-attr-val-1");
}
pdata::AttributeMap resourceAttributes2() {
  // Same key as resourceAttributes1, so only the value tells the two apart.
  return OneString("resource-attr", "resource-attr-val-2");
}
pdata::AttributeMap spanEventAttributes() {
  return OneString("span-event-attr", "span-event-attr-val");
}
pdata::AttributeMap spanLinkAttributes() {
  return OneString("span-link-attr", "span-link-attr-val");
}
pdata::AttributeMap spanAttributes() { return OneString("span-attr", "span-attr-val"); }
pdata::AttributeMap metricAttachment() {
  return OneString("exemplar-attachment", "exemplar-attachment-value");
}

}  // namespace ambrel::testdata
