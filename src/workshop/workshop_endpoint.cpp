// The process's one workshop endpoint.
#include "workshop/workshop_endpoint.h"

WorkshopEndpoint& WorkshopEndpoint::current() {
    static WorkshopEndpoint endpoint;
    return endpoint;
}
