#include "msgdb/field_spec.h"

namespace msgdb {

bool operator==(const FieldSpec& a, const FieldSpec& b) {
  return a.name == b.name && a.type == b.type && a.length == b.length && a.decimals == b.decimals;
}

}  // namespace msgdb
