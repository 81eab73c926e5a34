//{{NO_DEPENDENCIES}}
// Ids of the resources of DeroPelgar (DeroPelgar.rc).
//
#define IDD_PRECISION 200
#define IDC_PLANAR_DECIMALS 200
#define IDD_MIN_GAP 201
#define IDC_ELEVATION_DECIMALS 201
#define IDC_MIN_GAP_VALUE 203
#define IDC_MIN_GAP_RESTORE 204
