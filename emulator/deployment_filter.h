#pragma once

#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"

namespace nimbo::emulator {

// Whether a deployment answers a list query: its project, its exact name when the query gives
// one, the stopped-status filter, and every property filter (all must hold). Tag filters ask
// whether some tag equals or contains the text (NOT_CONTAINS: no tag contains it); time filters
// compare the start time (create time) or the stop time, and a deployment that has no such time
// yet never matches them. Enumeration numbers without a name act like the value 0.
bool MatchesQuery(const corvane::gridara::deployment::v1alpha1::ListDeploymentsRequest& query,
                  const corvane::gridara::deployment::v1alpha1::Deployment& deployment);

// Leaves out what the BASIC view does not carry: player info, worker flags, worker capacities
// and worker rate limits. Every other view, known or not, is the full one.
void ApplyView(corvane::gridara::deployment::v1alpha1::ViewType view,
               corvane::gridara::deployment::v1alpha1::Deployment* deployment);

}  // namespace nimbo::emulator
