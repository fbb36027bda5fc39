// The PostgreSQL receiver's factory: receivers of type "postgresql", for
// metrics only.
#ifndef AMBREL_RECEIVER_POSTGRESQLRECEIVER_FACTORY_H_
#define AMBREL_RECEIVER_POSTGRESQLRECEIVER_FACTORY_H_

#include <memory>

#include "component/component.h"
#include "component/receiver.h"
#include "component/settings.h"
#include "config/receiver.h"
#include "consumer/consumer.h"
#include "platform/context/context.h"
#include "platform/errors/error.h"

namespace ambrel::postgresqlreceiver {

// The factory of type "postgresql": its default configuration is
// `createDefaultConfig`; asked for traces or logs it gives no receiver and
// `componenterror::ErrDataTypeIsNotSupported()`.
std::shared_ptr<component::ReceiverFactory> NewFactory();

// A scrape controller, with the identity and collection interval of `cfg`,
// over one scraper "postgresql" that scrapes the server `cfg` names on every
// tick and hands each batch to `next_consumer`. `cfg` must be this receiver's
// `Config`; it is not validated, and it stays shared with the caller: the
// scraper reads its databases and connection settings again at every scrape,
// its metric settings once, here. The shared `Config` must not change while
// the receiver runs (from `Start` until `Shutdown` has returned): the scrape
// task reads it without a lock, so a change meanwhile is a data race. Nothing
// connects before the first scrape.
// Fails, creating nothing, with `componenterror::ErrNilNextConsumer()` without
// a next consumer, then with "collection_interval must be a positive
// duration". The context is not used.
Result<std::shared_ptr<component::MetricsReceiver>> createMetricsReceiver(
    const Context& ctx, component::ReceiverCreateSettings set,
    std::shared_ptr<config::Receiver> cfg, std::shared_ptr<consumer::Metrics> next_consumer);

}  // namespace ambrel::postgresqlreceiver

#endif  // AMBREL_RECEIVER_POSTGRESQLRECEIVER_FACTORY_H_
