// The contracts through which the pipeline drives its components.
#ifndef AMBREL_COMPONENT_COMPONENT_H_
#define AMBREL_COMPONENT_COMPONENT_H_

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "config/componentid.h"
#include "platform/context/context.h"
#include "platform/errors/error.h"

namespace ambrel::component {

class Host;

// The role of a component in a pipeline.
enum class Kind : int32_t {};

inline constexpr Kind KindReceiver{1};
inline constexpr Kind KindProcessor{2};
inline constexpr Kind KindExporter{3};
inline constexpr Kind KindExtension{4};

// A component that is started in a host and shut down again.
class Receiver {
 public:
  virtual ~Receiver() = default;
  virtual Error Shutdown(const Context& ctx) = 0;
  // `host` is the hosting process; it may be null where no host exists.
  virtual Error Start(const Context& ctx, Host* host) = 0;
};

// Components of every role share the two operations of `Receiver`.
using MetricsReceiver = Receiver;
using TracesReceiver = Receiver;
using LogsReceiver = Receiver;
using Exporter = Receiver;
using Extension = Receiver;

// Makes components of one type.
class Factory {
 public:
  virtual ~Factory() = default;
  virtual config::Type Type() const = 0;
};

// The hosting process as a component sees it.
class Host {
 public:
  using ExportersByID = std::unordered_map<config::ComponentID, std::shared_ptr<Exporter>>;

  virtual ~Host() = default;
  // The exporters of each data type.
  virtual std::unordered_map<config::Type, ExportersByID> GetExporters() const = 0;
  virtual std::unordered_map<config::ComponentID, std::shared_ptr<Extension>> GetExtensions()
      const = 0;
  // The factory of `componentType` for `kind`; null when there is none.
  virtual std::shared_ptr<Factory> GetFactory(Kind kind,
                                              const config::Type& componentType) const = 0;
  // Tells the host that a component cannot go on.
  virtual void ReportFatalError(const Error& err) = 0;
};

}  // namespace ambrel::component

#endif  // AMBREL_COMPONENT_COMPONENT_H_
