CMakeFiles/revuva_output.dir/src/output/MAKEART.cpp.o: \
 /work/main/src/output/MAKEART.cpp /usr/include/stdc-predef.h \
 /work/main/src/output/MAKEART.h
