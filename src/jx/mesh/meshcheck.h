#ifndef JX_MESH_MESHCHECK_H
#define JX_MESH_MESHCHECK_H

/* Structure checks of mesh files, run on the file's bytes before the mesh
   library's importer reads the same file. The importers trust counts,
   lengths and indices that they read; each check walks the file the way
   its importer will and accepts only what that importer reads without
   running outside its buffers, allocating by an absurd count or stopping
   on one of its assertions. Each returns an empty string when the file may
   be read, else why not. */

#include <cstddef>
#include <string>

namespace jx {

std::string _checkPly(const std::string& data, const std::string& fileName);
std::string _checkOff(const std::string& data);
/* facesSkipped counts the faces that the importer drops by itself (fewer
   than three corners, a corner repeated). */
std::string _checkObj(const std::string& data, const std::string& fileName,
                      std::size_t& facesSkipped);
std::string _checkAsciiStl(const std::string& data);
/* A VMI file is a memory image: besides checking every length and count,
   this clears the image's adjacency pointers (rebuilt after import in any
   case) so that their relocation stays well defined. */
std::string _prepareVmi(std::string& data);

}  // namespace jx

#endif
