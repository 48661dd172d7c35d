// The game library's anchor: keeps the target valid while its folders fill.
namespace velmora {}
