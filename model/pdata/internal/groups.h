// The resource-group and library-group templates, shared by every signal.
//
// A resource group record has an embedded `Resource`, a pointer list of
// library groups and a `SchemaUrl`; a library group record has an embedded
// `InstrumentationLibrary`, a pointer list of leaves (metrics, spans, log
// records) and a `SchemaUrl`. The templates give the shared accessors and the
// element operations; the signal's handle derives from one of them, names
// the list accessor after its own field and calls Children() in it:
//
//   class ResourceSpans
//       : public internal::ResourceGroup<ResourceSpans, v1::ResourceSpans,
//                                        InstrumentationLibrarySpansSlice,
//                                        &v1::ResourceSpans::InstrumentationLibrarySpans> {
//    public:
//     using ResourceGroup::ResourceGroup;
//     InstrumentationLibrarySpansSlice InstrumentationLibrarySpans() const { return Children(); }
//   };
#ifndef AMBREL_MODEL_PDATA_INTERNAL_GROUPS_H_
#define AMBREL_MODEL_PDATA_INTERNAL_GROUPS_H_

#include <string>
#include <string_view>

#include "model/pdata/instrumentation_library.h"
#include "model/pdata/internal/handle.h"
#include "model/pdata/resource.h"

namespace ambrel::pdata::internal {

// The shared part of a group handle Self over the record Rec whose list field
// kChildren has the list handle ChildList; Described is the handle of the
// embedded record that the member pointer kDescribed reaches.
template <class Self, class Rec, class Described, auto kDescribed, class ChildList, auto kChildren>
class Group : public HandleBase<Self, Rec> {
 public:
  using HandleBase<Self, Rec>::HandleBase;

  const std::string& SchemaUrl() const { return this->Ref().SchemaUrl; }
  void SetSchemaUrl(std::string_view v) const { this->Ref().SchemaUrl.assign(v); }

  // dest takes the whole group (for a resource group the dropped-attributes
  // count too); this record becomes the zero group. Onto itself: nothing.
  void MoveTo(Self dest) const { MoveRecord(this->Ref(), dest.Ref()); }

  // The embedded record by its own CopyTo (a resource copies its attributes
  // only; a library its name, then its version), then the schema URL, then
  // the list by the list copy.
  void CopyTo(Self dest) const {
    if (&this->Ref() == &dest.Ref()) return;
    Embedded().CopyTo(dest.Embedded());
    dest.SetSchemaUrl(SchemaUrl());
    Children().CopyTo(dest.Children());
  }

 protected:
  Described Embedded() const { return Described(&(this->Ref().*kDescribed)); }
  ChildList Children() const { return ChildList(&(this->Ref().*kChildren)); }
};

// A resource group: the resource and its library groups.
template <class Self, class Rec, class ChildList, auto kChildren>
class ResourceGroup
    : public Group<Self, Rec, pdata::Resource, &Rec::Resource, ChildList, kChildren> {
 public:
  using Group<Self, Rec, pdata::Resource, &Rec::Resource, ChildList, kChildren>::Group;

  // The embedded resource; valid as long as this group record.
  pdata::Resource Resource() const { return this->Embedded(); }
};

// A library group: the instrumentation library and its leaves.
template <class Self, class Rec, class ChildList, auto kChildren>
class LibraryGroup : public Group<Self, Rec, pdata::InstrumentationLibrary,
                                  &Rec::InstrumentationLibrary, ChildList, kChildren> {
 public:
  using Group<Self, Rec, pdata::InstrumentationLibrary, &Rec::InstrumentationLibrary, ChildList,
              kChildren>::Group;

  // The embedded library; valid as long as this group record.
  pdata::InstrumentationLibrary InstrumentationLibrary() const { return this->Embedded(); }
};

}  // namespace ambrel::pdata::internal

#endif  // AMBREL_MODEL_PDATA_INTERNAL_GROUPS_H_
