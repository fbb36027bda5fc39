// The resource-group and library-group templates, and the batch root over
// them, shared by every signal.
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
//
// A batch root derives from BatchRoot in the same way and names its resource
// list accessor, calling Resources() in it.
#ifndef AMBREL_MODEL_PDATA_GROUPS_H_
#define AMBREL_MODEL_PDATA_GROUPS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/internal/record_wrapper.h"
#include "model/pdata/instrumentation_library.h"
#include "model/pdata/internal/handle.h"
#include "model/pdata/resource.h"

namespace ambrel::pdata::internal {

// How the batch walks reach the lists of the groups.
struct GroupAccess {
  template <class G>
  static auto Children(const G& group) {
    return group.Children();
  }
};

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

 private:
  friend struct GroupAccess;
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

// The base of a batch root Self over its top-level record Rec, whose list
// field kResources holds the resource groups (list handle ResourceList).
template <class Self, class Rec, class ResourceList, auto kResources>
class BatchRoot : public RootBase<Self, Rec> {
 public:
  using RootBase<Self, Rec>::RootBase;

  // A new batch holding a deep copy of this one, made by the list copy of the
  // resource groups: every field that a handle exposes is copied. The
  // resources' dropped-attributes counts have no handle and are 0 in the copy.
  Self Clone() const {
    Self clone(std::make_shared<Rec>());
    Resources().CopyTo(clone.Resources());
    return clone;
  }

  // A wrapper onto this root's record (the signal's FromAwire conversion);
  // nothing is copied.
  ::ambrel::internal::RecordWrapper<Rec> InternalRep() const {
    return ::ambrel::internal::WrapRecord(this->orig);
  }

 protected:
  ResourceList Resources() const { return ResourceList(&(this->Ref().*kResources)); }

  // Calls f(leaves) with the leaf list (metrics, spans, log records) of every
  // library group, resource groups and library groups in list order.
  template <class F>
  void ForEachLeafList(F&& f) const {
    const ResourceList resources = Resources();
    for (int64_t i = 0; i < resources.Len(); ++i) {
      const auto libraries = GroupAccess::Children(resources.At(i));
      for (int64_t j = 0; j < libraries.Len(); ++j) f(GroupAccess::Children(libraries.At(j)));
    }
  }

  // The number of leaves in the batch.
  int64_t LeafCount() const {
    int64_t n = 0;
    ForEachLeafList([&n](auto leaves) { n += leaves.Len(); });
    return n;
  }
};

}  // namespace ambrel::pdata::internal

#endif  // AMBREL_MODEL_PDATA_GROUPS_H_
