// The settings part that a scraping receiver's configuration record embeds.
#ifndef AMBREL_RECEIVER_SCRAPERHELPER_SETTINGS_H_
#define AMBREL_RECEIVER_SCRAPERHELPER_SETTINGS_H_

#include <chrono>

#include "config/receiver.h"

namespace ambrel::scraperhelper {

// The receiver identity and the interval between scrapes. The scrape
// controller refuses an interval that is not positive.
struct ScraperControllerSettings : config::ReceiverSettings {
  using config::ReceiverSettings::ReceiverSettings;

  std::chrono::nanoseconds CollectionInterval{0};  // "collection_interval"
};

}  // namespace ambrel::scraperhelper

#endif  // AMBREL_RECEIVER_SCRAPERHELPER_SETTINGS_H_
