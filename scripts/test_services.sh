# Throwaway services for the tests, sourced by ./test. Each one lives in build/test-services and
# is stopped when the tests end.
TEST_SERVICES_DIR="$PWD/build/test-services"

start_test_services() {
  mkdir -p "$TEST_SERVICES_DIR"
}

stop_test_services() {
  :
}
