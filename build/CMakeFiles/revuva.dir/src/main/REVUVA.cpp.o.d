CMakeFiles/revuva.dir/src/main/REVUVA.cpp.o: \
 /work/main/src/main/REVUVA.cpp /usr/include/stdc-predef.h
